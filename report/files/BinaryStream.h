#pragma once
// Little-endian binary encoding shared by the project and snapshot files.
// The reader checks every length against the bytes that remain, so a damaged
// file ends in an exception, never in a huge allocation or an endless loop.
#include <QByteArray>
#include <QString>
#include <cstdint>

class QIODevice;

namespace report {

/// Appends fixed-width values and length-prefixed UTF-8 strings to a buffer.
class BinaryWriter {
public:
    void u8(std::uint8_t v) { m_data.append(char(v)); }
    void u16(std::uint16_t v);
    void u32(std::uint32_t v);
    void u64(std::uint64_t v);
    void i32(std::int32_t v) { u32(std::uint32_t(v)); }
    void f64(double v);
    void string(const QString& s);
    void bytes(const QByteArray& b) { m_data.append(b); }
    /// A nested block: its length first, so that a reader can bound it.
    void block(const QByteArray& payload);
    const QByteArray& data() const { return m_data; }
    /// Empties the buffer, keeping its capacity.
    void clear() { m_data.resize(0); }

private:
    template <typename T> void appendLittleEndian(T v);
    QByteArray m_data;
};

/// Reads what BinaryWriter wrote; throws EReportError with `context` and the
/// offset when the data ends early or a value is out of range.
class BinaryReader {
public:
    BinaryReader(const QByteArray& data, QString context, qsizetype offset = 0)
        : m_data(data), m_pos(offset), m_context(std::move(context)) {}
    /// Reads bytes `start` to `end` of `device`, fetched in pieces as they are
    /// needed. A file's apparent length is no promise that its bytes exist (a
    /// sparse file is mostly hole), so memory grows only with what is parsed.
    /// The device must stay open while the reader is used.
    BinaryReader(QIODevice& device, qint64 start, qint64 end, QString context);
    std::uint8_t u8();
    std::uint16_t u16();
    std::uint32_t u32();
    std::uint64_t u64();
    std::int32_t i32() { return std::int32_t(u32()); }
    /// A finite double; NaN and infinities count as damage.
    double f64();
    /// A UTF-8 string; bytes that are not UTF-8 count as damage.
    QString string();
    /// A string of at most `maxBytes` bytes; a longer one counts as damage
    /// before any of it is read.
    QString string(qsizetype maxBytes);
    QByteArray raw(qsizetype n);
    /// Reads a block written by BinaryWriter::block and returns a reader over it.
    BinaryReader block();
    /// A count of elements that each need at least `minBytes` bytes.
    std::uint32_t count(qsizetype minBytes);
    bool atEnd() const { return remaining() == 0; }
    /// The position; for a device, the offset in the device.
    qint64 pos() const { return m_base + m_pos; }
    [[noreturn]] void fail(const QString& what) const;

private:
    template <typename T> T takeLittleEndian();
    qint64 remaining() const;
    void need(qsizetype n);
    void fetch(qsizetype n);
    QByteArray m_data; ///< for a device, the bytes fetched and not yet consumed
    qsizetype m_pos;
    QString m_context;
    QIODevice* m_device = nullptr;
    qint64 m_base = 0; ///< the device offset of m_data's first byte
    qint64 m_end = 0;  ///< the device offset where the reader's bytes end
};

} // namespace report

/*
 * Encodes values little-endian into a growing buffer and decodes them again, either from a byte
 * array held whole or from a device range fetched piece by piece. Every read goes through need,
 * which compares the requested size with what remains before fetch touches the device. A length
 * read from damaged data therefore ends in EReportError rather than an allocation. Strings and
 * blocks carry a 32-bit length prefix, and block returns a reader over that block's bytes alone,
 * so nested readers are bounded too.
 */
#include "report/files/BinaryStream.h"
#include "report/model/ReportErrors.h"

#include <QIODevice>
#include <QStringDecoder>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace report {

namespace {

/// Device bytes are fetched in pieces of this size, or larger when one value
/// (a string) needs more; never more than the reader's bytes that remain.
constexpr qint64 kFetchPiece = 64 * 1024;

} // namespace

void BinaryWriter::u16(std::uint16_t v) {
    appendLittleEndian(v);
}

void BinaryWriter::u32(std::uint32_t v) {
    appendLittleEndian(v);
}

void BinaryWriter::u64(std::uint64_t v) {
    appendLittleEndian(v);
}

template <typename T> void BinaryWriter::appendLittleEndian(T v) {
    char bytes[sizeof(T)];
    qToLittleEndian(v, bytes);
    m_data.append(bytes, sizeof(T));
}

void BinaryWriter::f64(double v) {
    std::uint64_t bits;
    // The double's bit pattern is written unchanged; memcpy moves it without the aliasing a
    // pointer cast would break.
    std::memcpy(&bits, &v, sizeof bits);
    u64(bits);
}

void BinaryWriter::string(const QString& s) {
    const QByteArray utf8 = s.toUtf8();
    // The prefix counts UTF-8 bytes, not characters: "é" is written as 2.
    u32(std::uint32_t(utf8.size()));
    m_data.append(utf8);
}

void BinaryWriter::block(const QByteArray& payload) {
    u32(std::uint32_t(payload.size()));
    m_data.append(payload);
}

BinaryReader::BinaryReader(QIODevice& device, qint64 start, qint64 end, QString context)
    : m_pos(0), m_context(std::move(context)), m_device(&device), m_base(start),
      m_end(std::max(start, end)) {}

void BinaryReader::fail(const QString& what) const {
    throw EReportError(QStringLiteral("%1 is damaged: %2 (at byte %3)")
                           .arg(m_context, what)
                           .arg(pos())
                           .toStdString());
}

qint64 BinaryReader::remaining() const {
    const qint64 held = m_data.size() - m_pos;
    // For a device, this is the bytes held plus those not yet fetched up to m_end. For an array,
    // it is the held bytes, kept at zero when an offset lies past the end.
    return m_device ? held + (m_end - (m_base + m_data.size())) : std::max<qint64>(held, 0);
}

void BinaryReader::need(qsizetype n) {
    if (n >= 0 && m_data.size() - m_pos >= n)
        return;
    // Checking remaining before fetching makes a huge length fail without growing m_data. An array
    // reader has no device, so a short array always fails here and never reaches fetch.
    if (n < 0 || remaining() < n)
        fail(QStringLiteral("unexpected end of data"));
    fetch(n);
}

/// Drops the bytes consumed, then appends pieces from the device until `n`
/// bytes are held; each piece is read before the buffer grows for the next.
void BinaryReader::fetch(qsizetype n) {
    // Dropping the consumed bytes and moving m_base by the same amount keeps pos() equal to the
    // device offset.
    m_data.remove(0, m_pos);
    m_base += m_pos;
    m_pos = 0;
    while (m_data.size() < n) {
        const qint64 next = m_base + m_data.size();
        const qint64 piece =
            std::min(std::max(kFetchPiece, qint64(n - m_data.size())), m_end - next);
        if (!m_device->seek(next))
            fail(QStringLiteral("cannot be read: %1").arg(m_device->errorString()));
        const QByteArray bytes = m_device->read(piece);
        // An empty read means the device holds fewer bytes than m_end promised; without this check
        // the loop would never end.
        if (bytes.isEmpty())
            fail(QStringLiteral("unexpected end of data"));
        m_data.append(bytes);
    }
}

std::uint8_t BinaryReader::u8() {
    need(1);
    return std::uint8_t(m_data[m_pos++]);
}

std::uint16_t BinaryReader::u16() {
    return takeLittleEndian<std::uint16_t>();
}

std::uint32_t BinaryReader::u32() {
    return takeLittleEndian<std::uint32_t>();
}

std::uint64_t BinaryReader::u64() {
    return takeLittleEndian<std::uint64_t>();
}

template <typename T> T BinaryReader::takeLittleEndian() {
    need(sizeof(T));
    const T v = qFromLittleEndian<T>(m_data.constData() + m_pos);
    m_pos += qsizetype(sizeof(T));
    return v;
}

double BinaryReader::f64() {
    const std::uint64_t bits = u64();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    if (!std::isfinite(v))
        fail(QStringLiteral("a number is not finite"));
    return v;
}

QByteArray BinaryReader::raw(qsizetype n) {
    need(n);
    QByteArray out = m_data.mid(m_pos, n);
    m_pos += n;
    return out;
}

QString BinaryReader::string() {
    return string(std::numeric_limits<qsizetype>::max());
}

QString BinaryReader::string(qsizetype maxBytes) {
    // The limit is checked before need, so an oversized length fails without fetching anything.
    const qsizetype n = qsizetype(u32());
    if (n > maxBytes)
        fail(QStringLiteral("a text of %1 bytes, more than the %2 it may have")
                 .arg(n)
                 .arg(maxBytes));
    need(n);
    // A text that is not UTF-8 was never written by this program: the file
    // is damaged, and replacement characters would hide it.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString out = utf8.decode(QByteArrayView(m_data.constData() + m_pos, n));
    if (utf8.hasError())
        fail(QStringLiteral("a text is not valid UTF-8"));
    // m_pos advances only after a successful decode, so a failure reports the offset where the
    // text starts.
    m_pos += n;
    return out;
}

BinaryReader BinaryReader::block() {
    const std::uint32_t n = u32();
    need(qsizetype(n));
    const qsizetype start = m_pos;
    m_pos += qsizetype(n);
    // The nested reader counts from 0, so its failures report offsets inside the block.
    return BinaryReader(m_data.mid(start, n), m_context);
}

std::uint32_t BinaryReader::count(qsizetype minBytes) {
    const std::uint32_t n = u32();
    // Example: minBytes 4 with 40 bytes remaining allows at most 10 elements. Dividing instead of
    // multiplying n by minBytes cannot overflow.
    if (minBytes > 0 && qint64(n) > remaining() / minBytes)
        fail(QStringLiteral("a count of %1 exceeds the data that follows").arg(n));
    return n;
}

} // namespace report

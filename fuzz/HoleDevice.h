#pragma once
// The fuzz input as a sparse file: each "<<HOLE>>" in it stands for a hole of
// a gibibyte (zeros that take no room on disk), so that a few bytes make a
// file whose apparent length is gigabytes. A reader that sizes a buffer by
// the apparent length then exceeds the fuzzer's memory limit, and the fuzzer
// learns the shapes of such files from the seeds that hold the marker.
#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <algorithm>
#include <cstring>
#include <vector>

inline constexpr QByteArrayView kHoleMarker("<<HOLE>>");
inline constexpr qint64 kHoleBytes = qint64(1) << 30;

class HoleDevice : public QIODevice {
public:
    explicit HoleDevice(const QByteArray& input) : m_input(input) {
        qsizetype from = 0;
        for (;;) {
            const qsizetype marker = m_input.indexOf(kHoleMarker, from);
            const qsizetype end = marker < 0 ? m_input.size() : marker;
            if (end > from)
                add(end - from, m_input.constData() + from);
            if (marker < 0)
                break;
            add(kHoleBytes, nullptr);
            from = marker + kHoleMarker.size();
        }
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_size; }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        qint64 at = pos();
        qint64 done = 0;
        for (const Part& part : m_parts) {
            if (done == maxSize)
                break;
            if (at >= part.start + part.length)
                continue;
            const qint64 n = std::min(maxSize - done, part.start + part.length - at);
            if (part.bytes)
                std::memcpy(data + done, part.bytes + (at - part.start), size_t(n));
            else
                std::memset(data + done, 0, size_t(n));
            done += n;
            at += n;
        }
        return done;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    struct Part {
        qint64 start;
        qint64 length;
        const char* bytes; ///< null for a hole
    };
    void add(qint64 length, const char* bytes) {
        m_parts.push_back({m_size, length, bytes});
        m_size += length;
    }
    QByteArray m_input;
    std::vector<Part> m_parts;
    qint64 m_size = 0;
};

#include "report/files/Snapshot.h"
#include "report/files/BinaryStream.h"
#include "report/model/ReportErrors.h"

#include <QBuffer>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

namespace report {

namespace {

const QByteArray kSignature("RSF\x1A", 4);
/// Signature, version and paper size.
constexpr qsizetype kHeaderSize = 4 + 4 + 8 + 8;
/// The smallest item: kind, rectangle, empty text, font, alignment, pen.
constexpr qsizetype kItemMinBytes = 1 + 32 + 4 + 2 + 1 + 8;
/// The offset of the index, at the very end of a version 2 file.
constexpr qsizetype kTailSize = 8;
/// Item texts are kept to what a page shows; their UTF-8 takes at most three
/// bytes for each UTF-16 unit.
constexpr qsizetype kMaxItemTextBytes = 3 * kMaxItemTextLength;
constexpr qsizetype kMaxFontFamilyLength = 256;
constexpr qsizetype kMaxFontFamilyBytes = 3 * kMaxFontFamilyLength;
/// A report uses a handful of fonts, and every paint makes each of them.
constexpr std::uint32_t kMaxFonts = 1024;
/// A font in the index at its largest: name length, name, size and style.
constexpr qint64 kMaxFontBytes = 4 + kMaxFontFamilyBytes + 8 + 1;
/// Empty pages take four bytes each, and a hole in a file reads as empty
/// pages; no report has this many.
constexpr std::uint32_t kMaxPages = 1'000'000;
/// Some 300,000 of the smallest items: far more than a sheet of paper shows.
constexpr std::uint64_t kMaxPageBytes = 16 * 1024 * 1024;

[[noreturn]] void throwOpenError(const QString& fileName, const QString& reason) {
    throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2")
                          .arg(QFileInfo(fileName).absoluteFilePath(), reason)
                          .toStdString());
}

QString contextOf(const QString& fileName) {
    return QStringLiteral("Report snapshot \"%1\"").arg(fileName);
}

void writeItem(BinaryWriter& w, const PageItem& item) {
    w.u8(std::uint8_t(item.kind));
    w.f64(item.rect.x());
    w.f64(item.rect.y());
    w.f64(item.rect.width());
    w.f64(item.rect.height());
    w.string(shownText(item.text));
    w.u16(item.font);
    w.u8(std::uint8_t(item.align));
    w.f64(item.penWidth);
}

/// Version 1 knew no page-number items.
PageItem readItem(BinaryReader& r, size_t fontCount, std::uint32_t version) {
    PageItem item;
    const std::uint8_t kind = r.u8();
    const std::uint8_t lastKind = version == 1 ? 3 : 4;
    if (kind < 1 || kind > lastKind)
        r.fail(QStringLiteral("unknown item kind %1").arg(kind));
    item.kind = PageItem::Kind(kind);
    const double x = r.f64(), y = r.f64(), w = r.f64(), h = r.f64();
    item.rect = QRectF(x, y, w, h);
    item.text = shownText(r.string(kMaxItemTextBytes));
    item.font = r.u16();
    if (item.isText() && item.font >= fontCount)
        r.fail(QStringLiteral("font %1 of %2").arg(item.font).arg(fontCount));
    const std::uint8_t align = r.u8();
    if (align > std::uint8_t(Align::Right))
        r.fail(QStringLiteral("unknown alignment %1").arg(align));
    item.align = Align(align);
    item.penWidth = r.f64();
    return item;
}

/// Room is reserved for as many items as a page usually has at most, not
/// for the declared count: beyond that the items grow with the bytes read.
ReportPage readPage(BinaryReader& r, size_t fontCount, std::uint32_t version) {
    ReportPage page;
    const std::uint32_t n = r.count(kItemMinBytes);
    page.items.reserve(std::min<std::uint32_t>(n, 4096));
    for (std::uint32_t i = 0; i < n; ++i)
        page.items.push_back(readItem(r, fontCount, version));
    return page;
}

/// Checks the signature and the version; the version.
std::uint32_t readVersion(const QByteArray& head, const QString& fileName) {
    if (!head.startsWith(kSignature))
        throw EReportError(
            QStringLiteral("\"%1\" is not a report snapshot file").arg(fileName).toStdString());
    BinaryReader r(head, contextOf(fileName), 4);
    const std::uint32_t version = r.u32();
    if (version != 1 && version != kSnapshotVersion)
        throw EReportError(QStringLiteral("Report snapshot \"%1\" has version %2; this program "
                                          "reads versions 1 and %3")
                               .arg(fileName)
                               .arg(version)
                               .arg(kSnapshotVersion)
                               .toStdString());
    return version;
}

QSizeF readPaper(BinaryReader& r) {
    const double w = r.f64(), h = r.f64();
    if (w < 10 || h < 10 || w > 5000 || h > 5000)
        r.fail(QStringLiteral("a page of %1 x %2 mm").arg(w).arg(h));
    return QSizeF(w, h);
}

void writeFonts(BinaryWriter& w, const std::vector<FontSpec>& fonts) {
    w.u32(std::uint32_t(fonts.size()));
    for (const FontSpec& f : fonts) {
        w.string(cutText(f.family, kMaxFontFamilyLength));
        w.f64(f.pointSize);
        w.u8(std::uint8_t((f.bold ? 1 : 0) | (f.italic ? 2 : 0)));
    }
}

std::vector<FontSpec> readFonts(BinaryReader& r) {
    std::vector<FontSpec> fonts;
    const std::uint32_t fontCount = r.count(13);
    if (fontCount > kMaxFonts)
        r.fail(QStringLiteral("%1 fonts").arg(fontCount));
    for (std::uint32_t i = 0; i < fontCount; ++i) {
        FontSpec f;
        f.family = cutText(r.string(kMaxFontFamilyBytes), kMaxFontFamilyLength);
        f.pointSize = r.f64();
        if (f.pointSize <= 0 || f.pointSize > 500)
            r.fail(QStringLiteral("a font size of %1 pt").arg(f.pointSize));
        const std::uint8_t style = r.u8();
        f.bold = style & 1;
        f.italic = style & 2;
        fonts.push_back(f);
    }
    return fonts;
}

std::uint32_t readPageCount(BinaryReader& r, qsizetype minBytes) {
    const std::uint32_t pages = r.count(minBytes);
    if (pages > kMaxPages)
        r.fail(QStringLiteral("%1 pages, more than a snapshot holds").arg(pages));
    return pages;
}

QString pageTooLarge(std::uint32_t page, std::uint64_t bytes) {
    return QStringLiteral("page %1 of %2 bytes, more than a page can hold").arg(page).arg(bytes);
}

/// The index of a version 2 snapshot: read from `r`, which holds exactly
/// the bytes from `indexOffset` to the tail. The offsets get the index's
/// own offset appended, so that page i lies between offsets i and i + 1.
/// Each offset is checked as it is read: a hole in the file (zeros) fails at
/// its first offset, and nothing is reserved by the declared page count.
void readIndex(BinaryReader& r, std::uint64_t indexOffset, std::vector<FontSpec>& fonts,
               std::vector<std::uint64_t>& offsets) {
    fonts = readFonts(r);
    const std::uint32_t pages = readPageCount(r, 8);
    offsets.clear();
    std::uint64_t expected = kHeaderSize; // pages follow the header without a gap
    for (std::uint32_t i = 0; i < pages; ++i) {
        const std::uint64_t offset = r.u64();
        if (i == 0 ? offset != expected : offset < expected)
            r.fail(QStringLiteral("page %1 starts at %2").arg(i + 1).arg(offset));
        if (offset > indexOffset - 4)
            r.fail(QStringLiteral("page %1 starts after the pages end").arg(i + 1));
        if (i > 0 && offset - offsets.back() > kMaxPageBytes)
            r.fail(pageTooLarge(i, offset - offsets.back()));
        offsets.push_back(offset);
        expected = offset + 4;
    }
    if (!r.atEnd())
        r.fail(QStringLiteral("data after the page index"));
    if (pages == 0 && indexOffset != std::uint64_t(kHeaderSize))
        r.fail(QStringLiteral("pages without an index"));
    if (pages > 0 && indexOffset - offsets.back() > kMaxPageBytes)
        r.fail(pageTooLarge(pages, indexOffset - offsets.back()));
    offsets.push_back(indexOffset);
}

/// The most bytes an index can take when the pages take `pageBytes`: every
/// font at its largest, and an offset for each page of the smallest size.
qint64 maxIndexBytes(std::uint64_t pageBytes) {
    return 4 + qint64(kMaxFonts) * kMaxFontBytes + 4 + 8 * qint64(pageBytes / 4);
}

/// The index offset from the tail of a version 2 snapshot of `size` bytes;
/// an index larger than the pages before it can need counts as damage
/// before any of it is read.
std::uint64_t readIndexOffset(BinaryReader& tail, qint64 size) {
    const std::uint64_t offset = tail.u64();
    if (offset < std::uint64_t(kHeaderSize) || offset > std::uint64_t(size - kTailSize))
        tail.fail(QStringLiteral("an index at %1").arg(offset));
    const qint64 indexBytes = size - kTailSize - qint64(offset);
    if (indexBytes > maxIndexBytes(offset - kHeaderSize))
        tail.fail(QStringLiteral("an index of %1 bytes after %2 bytes of pages")
                      .arg(indexBytes)
                      .arg(offset - kHeaderSize));
    return offset;
}

ReportPages decodeVersion1(BinaryReader& r) {
    ReportPages pages;
    pages.paperSize = readPaper(r);
    pages.fonts = readFonts(r);
    const std::uint32_t pageCount = readPageCount(r, 4);
    for (std::uint32_t i = 0; i < pageCount; ++i)
        pages.pages.push_back(readPage(r, pages.fonts.size(), 1));
    if (!r.atEnd())
        r.fail(QStringLiteral("data after the last page"));
    return pages;
}

/// The signature and version at the start of `device`.
std::uint32_t readVersion(QIODevice& device, const QString& fileName) {
    QByteArray head;
    if (device.seek(0))
        head = device.read(8);
    return readVersion(head, fileName);
}

/// A version 1 snapshot from `device`, read as it is parsed.
ReportPages decodeVersion1(QIODevice& device, const QString& fileName) {
    BinaryReader r(device, 8, device.size(), contextOf(fileName));
    return decodeVersion1(r);
}

std::unique_ptr<QFile> openForReading(const QString& fileName) {
    auto file = std::make_unique<QFile>(fileName);
    if (!file->open(QIODevice::ReadOnly))
        throwOpenError(fileName, file->errorString());
    return file;
}

} // namespace

SnapshotWriter::SnapshotWriter(QIODevice& out, QSizeF paper, QString fileName)
    : m_out(out), m_fileName(std::move(fileName)) {
    BinaryWriter w;
    w.bytes(kSignature);
    w.u32(kSnapshotVersion);
    w.f64(paper.width());
    w.f64(paper.height());
    put(w.data());
}

void SnapshotWriter::put(const QByteArray& bytes) {
    if (m_out.write(bytes) != bytes.size())
        throw EFOpenError(QStringLiteral("Cannot create file \"%1\". %2")
                              .arg(m_fileName, m_out.errorString())
                              .toStdString());
    m_end += std::uint64_t(bytes.size());
}

void SnapshotWriter::addPage(const ReportPage& page) {
    m_offsets.push_back(m_end);
    BinaryWriter w;
    w.u32(std::uint32_t(page.items.size()));
    for (const PageItem& item : page.items)
        writeItem(w, item);
    put(w.data());
}

void SnapshotWriter::finish(const std::vector<FontSpec>& fonts) {
    const std::uint64_t indexOffset = m_end;
    BinaryWriter w;
    writeFonts(w, fonts);
    w.u32(std::uint32_t(m_offsets.size()));
    for (std::uint64_t offset : m_offsets)
        w.u64(offset);
    w.u64(indexOffset);
    put(w.data());
    auto* file = qobject_cast<QFileDevice*>(&m_out);
    if (file && !file->flush())
        throw EFOpenError(QStringLiteral("Cannot create file \"%1\". %2")
                              .arg(m_fileName, file->errorString())
                              .toStdString());
}

SnapshotFile::SnapshotFile(const QString& fileName)
    : SnapshotFile(openForReading(fileName), fileName) {}

SnapshotFile::SnapshotFile(std::unique_ptr<QIODevice> device, const QString& fileName)
    : m_device(std::move(device)), m_context(contextOf(fileName)) {
    if (readVersion(*m_device, fileName) != kSnapshotVersion)
        throw EReportError(QStringLiteral("Report snapshot \"%1\" is no version %2 snapshot")
                               .arg(fileName)
                               .arg(kSnapshotVersion)
                               .toStdString());
    const qint64 size = m_device->size();
    BinaryReader header(*m_device, 8, size, m_context);
    m_paper = readPaper(header);
    if (size < kHeaderSize + kTailSize)
        header.fail(QStringLiteral("unexpected end of data"));
    BinaryReader tail(*m_device, size - kTailSize, size, m_context);
    const std::uint64_t indexOffset = readIndexOffset(tail, size);
    BinaryReader index(*m_device, qint64(indexOffset), size - kTailSize, m_context);
    readIndex(index, indexOffset, m_fonts, m_offsets);
}

ReportPage SnapshotFile::page(int index) const {
    if (index < 0 || index >= pageCount())
        throw EReportError(
            QStringLiteral("%1 has no page %2").arg(m_context).arg(index + 1).toStdString());
    BinaryReader r(*m_device, qint64(m_offsets[size_t(index)]),
                   qint64(m_offsets[size_t(index) + 1]), m_context);
    ReportPage page = readPage(r, m_fonts.size(), kSnapshotVersion);
    if (!r.atEnd())
        r.fail(QStringLiteral("data after page %1").arg(index + 1));
    return page;
}

QByteArray encodeSnapshot(const PageSource& pages) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    SnapshotWriter w(buffer, pages.paper(), QString());
    for (int i = 0; i < pages.pageCount(); ++i)
        w.addPage(pages.page(i));
    w.finish(pages.fontList());
    buffer.close();
    return data;
}

ReportPages decodeSnapshot(const QByteArray& data, const QString& fileName) {
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(data);
    buffer->open(QIODevice::ReadOnly);
    return decodeSnapshot(std::move(buffer), fileName);
}

ReportPages decodeSnapshot(std::unique_ptr<QIODevice> device, const QString& fileName) {
    if (readVersion(*device, fileName) == 1)
        return decodeVersion1(*device, fileName);
    return readAllPages(SnapshotFile(std::move(device), fileName));
}

void saveSnapshot(const PageSource& pages, const QString& fileName) {
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throwOpenError(fileName, file.errorString());
    // Page by page: saving a long report holds one page at a time.
    SnapshotWriter w(file, pages.paper(), QFileInfo(fileName).absoluteFilePath());
    for (int i = 0; i < pages.pageCount(); ++i)
        w.addPage(pages.page(i));
    w.finish(pages.fontList());
    if (!file.commit())
        throwOpenError(fileName, file.errorString());
}

ReportPages loadSnapshot(const QString& fileName) {
    return decodeSnapshot(openForReading(fileName), fileName);
}

std::shared_ptr<const PageSource> openSnapshot(const QString& fileName) {
    std::unique_ptr<QFile> file = openForReading(fileName);
    if (readVersion(*file, fileName) == 1)
        return std::make_shared<ReportPages>(decodeVersion1(*file, fileName));
    auto pages = std::make_shared<SnapshotFile>(std::move(file), fileName);
    // Every page is read once now, so that a damaged one is an error here
    // and not when the preview paints it.
    for (int i = 0; i < pages->pageCount(); ++i)
        pages->page(i);
    return pages;
}

} // namespace report

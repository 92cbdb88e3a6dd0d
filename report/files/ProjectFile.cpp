/*
 * Converts a Project to and from the report project file, and loads or saves that file.
 * encodeProject writes the signature, the version, a zero flag byte, an empty module count, the
 * active report name and a settings block. It then writes one tagged block for each data view and
 * report, and an End tag. decodeProject reads the same order, refusing unknown kinds, out-of-range
 * sizes and margins as it goes, and finally checks that each data or detail band names an existing
 * data view. Each report, band and item sits in its own length-prefixed block, so its decoder
 * reads through a bounded reader and cannot run into its neighbour's bytes.
 */
#include "report/files/ProjectFile.h"
#include "report/files/BinaryStream.h"
#include "report/model/ReportErrors.h"

#include <QFile>
#include <QFileInfo>

namespace report {

namespace {

// This bounds the whole file and is checked before any of it is read.
constexpr qint64 kMaxProjectBytes = 16LL * 1024 * 1024;

const QByteArray kSignature("RPJ\x1A", 4);

// Items follow one another up to the end tag; a file cut between two items
// is then still recognised as cut.
enum class Tag : std::uint8_t { DataView = 1, Report = 2, End = 0xFF };

void writeFont(BinaryWriter& w, const FontSpec& f) {
    w.string(f.family);
    w.f64(f.pointSize);
    // Bit 0 is bold and bit 1 italic; other bits are ignored on reading.
    w.u8(std::uint8_t((f.bold ? 1 : 0) | (f.italic ? 2 : 0)));
}

FontSpec readFont(BinaryReader& r) {
    FontSpec f;
    f.family = r.string();
    f.pointSize = r.f64();
    // The size must lie above 0 and at most 500; NaN cannot reach this check because f64 already
    // refuses it.
    if (f.pointSize <= 0 || f.pointSize > 500)
        r.fail(QStringLiteral("a font size of %1 pt").arg(f.pointSize));
    const std::uint8_t style = r.u8();
    f.bold = style & 1;
    f.italic = style & 2;
    return f;
}

QByteArray encodeItem(const LayoutItem& item) {
    BinaryWriter w;
    w.u8(std::uint8_t(item.kind));
    w.f64(item.x);
    w.f64(item.y);
    w.f64(item.width);
    w.f64(item.height);
    w.string(item.text);
    writeFont(w, item.font);
    w.u8(std::uint8_t(item.align));
    w.f64(item.penWidth);
    w.string(item.format);
    return w.data();
}

LayoutItem decodeItem(BinaryReader r) {
    LayoutItem item;
    const std::uint8_t kind = r.u8();
    // Any kind below Text or above Continued is refused before the cast, so item.kind never holds
    // a value outside that range.
    if (kind < std::uint8_t(ItemKind::Text) || kind > std::uint8_t(ItemKind::Continued))
        r.fail(QStringLiteral("unknown item kind %1").arg(kind));
    item.kind = ItemKind(kind);
    item.x = r.f64();
    item.y = r.f64();
    item.width = r.f64();
    item.height = r.f64();
    item.text = r.string();
    item.font = readFont(r);
    const std::uint8_t align = r.u8();
    // The byte is unsigned, so only the upper bound needs checking.
    if (align > std::uint8_t(Align::Right))
        r.fail(QStringLiteral("unknown alignment %1").arg(align));
    item.align = Align(align);
    item.penWidth = r.f64();
    // The reader is bounded to this item's block, so atEnd means the block stopped after penWidth,
    // not that the band ended.
    if (!r.atEnd()) // older projects end the item here
        item.format = r.string();
    return item;
}

QByteArray encodeBand(const Band& band) {
    BinaryWriter w;
    w.u8(std::uint8_t(band.kind));
    w.f64(band.height);
    w.string(band.dataView);
    w.string(band.masterField);
    w.string(band.detailField);
    // The count is written as a plain u32; the decoder bounds it with count(4), because each item
    // is a block with at least its 4-byte length.
    w.u32(std::uint32_t(band.items.size()));
    for (const LayoutItem& item : band.items)
        w.block(encodeItem(item));
    return w.data();
}

Band decodeBand(BinaryReader r) {
    Band band;
    const std::uint8_t kind = r.u8();
    if (kind < std::uint8_t(BandKind::PageHeader) || kind > std::uint8_t(BandKind::Summary))
        r.fail(QStringLiteral("unknown band kind %1").arg(kind));
    band.kind = BandKind(kind);
    band.height = r.f64();
    // The height must lie between 0 and 10000 mm inclusive; anything else counts as damage.
    if (band.height < 0 || band.height > 10000)
        r.fail(QStringLiteral("a band height of %1 mm").arg(band.height));
    band.dataView = r.string();
    band.masterField = r.string();
    band.detailField = r.string();
    // Example: with 20 bytes left, at most 5 items can pass this check.
    const std::uint32_t n = r.count(4);
    band.items.reserve(n);
    for (std::uint32_t i = 0; i < n; ++i)
        band.items.push_back(decodeItem(r.block()));
    return band;
}

QByteArray encodeReport(const Report& report) {
    BinaryWriter w;
    w.string(report.name);
    const PageSetup& p = report.page;
    // These six values must stay in the same order as the pointer list in decodeReport, or widths
    // would be read as margins.
    for (double v : {p.width, p.height, p.left, p.top, p.right, p.bottom})
        w.f64(v);
    w.u32(std::uint32_t(report.bands.size()));
    for (const Band& band : report.bands)
        w.block(encodeBand(band));
    return w.data();
}

Report decodeReport(BinaryReader r) {
    Report report;
    report.name = r.string();
    PageSetup& p = report.page;
    for (double* v : {&p.width, &p.height, &p.left, &p.top, &p.right, &p.bottom})
        *v = r.f64();
    if (p.width < 10 || p.height < 10 || p.width > 5000 || p.height > 5000)
        r.fail(QStringLiteral("a page of %1 x %2 mm").arg(p.width).arg(p.height));
    // Example: a 210 mm wide page with left and right margins of 105 mm each has 210 >= 210, so it
    // is refused.
    if (p.left < 0 || p.top < 0 || p.right < 0 || p.bottom < 0 || p.left + p.right >= p.width ||
        p.top + p.bottom >= p.height)
        r.fail(QStringLiteral("margins that leave no room on the page"));
    const std::uint32_t n = r.count(4);
    report.bands.reserve(n);
    for (std::uint32_t i = 0; i < n; ++i)
        report.bands.push_back(decodeBand(r.block()));
    return report;
}

// A band naming a data view the project lacks cannot run; say so at load
// time rather than half-way through a run.
void checkReferences(const Project& project, const QString& fileName) {
    for (const Report& report : project.reports)
        for (const Band& band : report.bands) {
            // Only Data and Detail bands need a view; other bands may leave dataView empty.
            const bool needsView = band.kind == BandKind::Data || band.kind == BandKind::Detail;
            if (needsView && !project.findDataView(band.dataView))
                throw EReportError(
                    QStringLiteral("Report project \"%1\" is damaged: report \"%2\" uses the "
                                   "unknown data view \"%3\"")
                        .arg(fileName, report.name, band.dataView)
                        .toStdString());
        }
}

// An empty file decodes to this: one report named Report1, with every other field as a default
// Report leaves it.
Project blankProject() {
    Project project;
    Report report;
    report.name = QStringLiteral("Report1");
    project.reports.push_back(report);
    return project;
}

} // namespace

QByteArray encodeProject(const Project& project) {
    BinaryWriter w;
    w.bytes(kSignature);
    w.u32(kProjectFileVersion);
    w.u8(0);  // header flag: never set by a sound writer
    w.u32(0); // modules: this engine keeps no code in its projects
    w.string(project.savedActiveReport);
    BinaryWriter settings;
    settings.string(project.settings.title);
    settings.string(project.settings.author);
    // The settings sit in a block, so the decoder reads them through a reader bounded to exactly
    // these two strings.
    w.block(settings.data());
    for (const DataView& view : project.dataViews) {
        BinaryWriter item;
        item.string(view.name);
        item.string(view.connection);
        // The tag comes before its block, so the decoder knows what a block holds before decoding
        // it.
        w.u8(std::uint8_t(Tag::DataView));
        w.block(item.data());
    }
    for (const Report& report : project.reports) {
        w.u8(std::uint8_t(Tag::Report));
        w.block(encodeReport(report));
    }
    w.u8(std::uint8_t(Tag::End));
    return w.data();
}

Project decodeProject(const QByteArray& contents, const QString& fileName) {
    if (contents.isEmpty())
        return blankProject();
    // Only the signature is checked here; the version and flag are read from offset 4 onwards.
    if (!contents.startsWith(kSignature))
        throw EReportError("Invalid Project Format");
    // Offset 4 skips the signature, so the positions in messages are file offsets.
    BinaryReader r(contents, QStringLiteral("Report project \"%1\"").arg(fileName), 4);
    const std::uint32_t version = r.u32();
    // The flag is read before the version is judged, so a nonzero flag gives the header message
    // even for a newer version.
    if (r.u8() != 0)
        throw EReportError("Invalid Project Header Code");
    if (version > kProjectFileVersion)
        throw EReportError(QStringLiteral("Report project \"%1\" has version %2; this program "
                                          "reads versions up to %3")
                               .arg(fileName)
                               .arg(version)
                               .arg(kProjectFileVersion)
                               .toStdString());
    // Both bounds are equal, so exactly one version passes these two checks.
    if (version < kOldestProjectFileVersion)
        throw EReportError(QStringLiteral("Report project \"%1\" has version %2, which this "
                                          "program does not read")
                               .arg(fileName)
                               .arg(version)
                               .toStdString());
    const std::uint32_t modules = r.count(4);
    // Each module block is read and discarded, which still checks its length against the bytes
    // that remain.
    for (std::uint32_t i = 0; i < modules; ++i)
        r.block(); // modules hold code of other engines; nothing here runs them

    Project project;
    project.savedActiveReport = r.string();
    BinaryReader settings = r.block();
    project.settings.title = settings.string();
    project.settings.author = settings.string();
    // Only the End tag leaves this loop; if the data ends first, u8 throws, so a cut file is
    // reported as damaged.
    for (;;) {
        const std::uint8_t tag = r.u8();
        if (tag == std::uint8_t(Tag::End))
            break;
        BinaryReader item = r.block();
        if (tag == std::uint8_t(Tag::DataView)) {
            DataView view;
            view.name = item.string();
            view.connection = item.string();
            project.dataViews.push_back(view);
        } else if (tag == std::uint8_t(Tag::Report)) {
            project.reports.push_back(decodeReport(item));
        } else {
            // The unknown item's block has already been read, so the reported position lies after
            // it.
            r.fail(QStringLiteral("unknown item tag %1").arg(tag));
        }
    }
    if (!r.atEnd())
        r.fail(QStringLiteral("data after the end of the project"));
    // References are checked only after every item has been read, since data views and reports may
    // come in any order.
    checkReferences(project, fileName);
    return project;
}

Project loadProjectFile(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2")
                              .arg(QFileInfo(fileName).absoluteFilePath(), file.errorString())
                              .toStdString());
    // A project is some kilobytes of layout. The file is read whole, so a
    // larger one (a runaway or sparse file) is refused before it costs memory.
    if (file.size() > kMaxProjectBytes)
        throw EReportError(QStringLiteral("Report project \"%1\" is damaged: it has %2 bytes, "
                                          "more than the %3 a project may have")
                               .arg(fileName)
                               .arg(file.size())
                               .arg(kMaxProjectBytes)
                               .toStdString());
    // At most kMaxProjectBytes are read, even if the file grows after its size was checked.
    return decodeProject(file.read(kMaxProjectBytes), fileName);
}

void saveProjectFile(const Project& project, const QString& fileName) {
    QFile file(fileName);
    // A failure to open, write or flush raises the same "Cannot open file" message, carrying the
    // file's error string.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(encodeProject(project)) < 0 || !file.flush())
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2")
                              .arg(QFileInfo(fileName).absoluteFilePath(), file.errorString())
                              .toStdString());
}

} // namespace report

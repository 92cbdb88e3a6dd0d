// Project and snapshot files, and the pure rules of the output system: no
// QApplication, no windows.
#include "report/data/ReportDataTypes.h"
#include "report/files/BinaryStream.h"
#include "report/files/ProjectFile.h"
#include "report/files/Snapshot.h"
#include "report/model/ReportErrors.h"
#include "report/output/ReportOutput.h"
#include "report/output/ReportSpooler.h"
#include "report/output/ReportSystem.h"
#include "tools/rpjmake/LayoutJson.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace report;

namespace {

QByteArray shippedLayoutJson() {
    QFile f(QStringLiteral(ZEMT_SHIPPED_LAYOUT));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

QByteArray header(const char* signature, std::uint32_t version, std::uint8_t flag) {
    BinaryWriter w;
    w.bytes(QByteArray(signature, 4));
    w.u32(version);
    w.u8(flag);
    return w.data();
}

std::string decodeError(const QByteArray& bytes) {
    try {
        decodeProject(bytes, QStringLiteral("p.rpj"));
    } catch (const Exception& e) {
        return e.what();
    }
    return "(no error)";
}

} // namespace

TEST(ProjectFile, HeaderFailures) {
    struct Case {
        const char* what;
        QByteArray bytes;
        std::string expected; // the message, or a part of it
    };
    const Case cases[] = {
        {"short file", QByteArray("RPJ"), "Invalid Project Format"},
        {"wrong letters", header("RPX\x1A", kProjectFileVersion, 0), "Invalid Project Format"},
        {"wrong marker byte", header("RPJ\x1B", kProjectFileVersion, 0), "Invalid Project Format"},
        {"flag set", header("RPJ\x1A", kProjectFileVersion, 1), "Invalid Project Header Code"},
        {"flag set, other value", header("RPJ\x1A", 40004, 0xFF), "Invalid Project Header Code"},
        {"newer version", header("RPJ\x1A", kProjectFileVersion + 1, 0),
         "has version 40101; this program reads versions up to 40100"},
        {"older version", header("RPJ\x1A", 40004, 0), "has version 40004, which this program"},
        {"header cut short", QByteArray("RPJ\x1A\x01\x02", 6), "unexpected end of data"},
    };
    for (const Case& c : cases) {
        const std::string message = decodeError(c.bytes);
        EXPECT_NE(message.find(c.expected), std::string::npos) << c.what << ": " << message;
        // Only the fixed "Invalid ..." messages are compared whole; the others carry versions or
        // offsets and are matched as substrings. rfind(x, 0) == 0 is the starts-with test.
        if (c.expected.rfind("Invalid", 0) == 0) {
            EXPECT_EQ(message, c.expected) << c.what;
        }
    }
}

// An empty file is not damage. It decodes to a usable project of one report with no bands and no
// data views.
TEST(ProjectFile, ZeroLengthGivesOneReportOfOneBlankPage) {
    const Project p = decodeProject(QByteArray(), QStringLiteral("empty.rpj"));
    ASSERT_EQ(p.reports.size(), 1u);
    ASSERT_NE(p.activeReport(), nullptr);
    EXPECT_TRUE(p.activeReport()->bands.empty());
    EXPECT_TRUE(p.dataViews.empty());
}

// Encoding the decoded project must give the very same bytes. So decoding keeps everything the
// encoder writes, and encoding is deterministic.
TEST(ProjectFile, ShippedLayoutRoundTripsAndNamesBothConnections) {
    const Project p = projectFromJson(shippedLayoutJson());
    const QByteArray bytes = encodeProject(p);
    ASSERT_TRUE(bytes.startsWith(QByteArray("RPJ\x1A", 4)));
    const Project back = decodeProject(bytes, QStringLiteral("Project1.rpj"));
    EXPECT_EQ(encodeProject(back), bytes);
    ASSERT_NE(back.activeReport(), nullptr);
    EXPECT_EQ(back.activeReport()->name, QStringLiteral("StudentPayments"));
    ASSERT_EQ(back.dataViews.size(), 2u);
    EXPECT_EQ(back.findDataView(QStringLiteral("students"))->connection,
              QStringLiteral("ReportConnection1"));
    EXPECT_EQ(back.findDataView(QStringLiteral("PAYMENTS"))->connection,
              QStringLiteral("ReportConnection2"));
}

// activeReport compares names case-sensitively, falls back to the first report when no name
// matches, and gives nullptr only when there are no reports.
TEST(ProjectFile, ActiveReportIsTheSavedNameExactlyElseTheFirst) {
    Project p;
    p.reports.resize(2);
    p.reports[0].name = QStringLiteral("One");
    p.reports[1].name = QStringLiteral("Two");
    p.savedActiveReport = QStringLiteral("Two");
    EXPECT_EQ(p.activeReport(), &p.reports[1]);
    p.savedActiveReport = QStringLiteral("two"); // exact comparison
    EXPECT_EQ(p.activeReport(), &p.reports[0]);
    p.reports.clear();
    EXPECT_EQ(p.activeReport(), nullptr);
}

TEST(ProjectFile, DamagedBodyIsAnErrorNeverACrash) {
    const QByteArray good = encodeProject(projectFromJson(shippedLayoutJson()));
    // Every truncation after the signature ends in a clear error.
    for (qsizetype n = 4; n < good.size(); ++n) {
        const std::string message = decodeError(good.left(n));
        EXPECT_NE(message, "(no error)") << "cut at " << n;
    }
    // Changed bytes either still decode or give an error; lengths that
    // claim more than the file holds must not allocate or loop.
    for (qsizetype i = 9; i < good.size(); ++i)
        for (char v : {char(0x00), char(0x7F), char(0xFF)}) {
            QByteArray bad = good;
            bad[i] = v;
            try {
                decodeProject(bad, QStringLiteral("bad.rpj"));
            } catch (const Exception&) {
            }
        }
    // The encoder accepts a project whose bands name a data view it lacks. The reference is
    // checked only when decoding, so the error appears on reading the file back.
    const std::string unknownView = [&] {
        Project p = projectFromJson(shippedLayoutJson());
        p.dataViews.pop_back();
        return decodeError(encodeProject(p));
    }();
    EXPECT_NE(unknownView.find("unknown data view \"Payments\""), std::string::npos) << unknownView;
}

// Texts are written as UTF-8; bytes that are not UTF-8 are damage to report,
// not something to show as replacement characters.
TEST(ProjectFile, TextsThatAreNotUtf8AreDamage) {
    // The marker is plain ASCII, so its UTF-8 bytes equal its Latin-1 text. It can then be found
    // and overwritten in place in both encodings.
    const QByteArray marker("MARKER-TEXT");
    Project project = projectFromJson(shippedLayoutJson());
    project.reports[0].bands[0].items[0].text = QString::fromLatin1(marker);
    const QByteArray projectBytes = encodeProject(project);
    ReportPages pages;
    pages.fonts.push_back(FontSpec());
    PageItem text;
    text.text = QString::fromLatin1(marker);
    // The item's font index defaults to the one font pushed above, so the snapshot is valid before
    // it is damaged.
    pages.pages.push_back({{text}});
    const QByteArray snapshotBytes = encodeSnapshot(pages);
    ASSERT_TRUE(projectBytes.contains(marker) && snapshotBytes.contains(marker));

    const char* const invalid[] = {
        "\x80",             // a continuation byte alone
        "\xD0",             // a sequence cut short
        "\xC0\xAF",         // an overlong "/"
        "\xED\xA0\x80",     // a surrogate half
        "\xF4\x90\x80\x80", // beyond U+10FFFF
        "\xFF",
    };
    for (const char* bad : invalid) {
        // Same length as the marker, so that the length before it still holds.
        QByteArray replacement = "a" + QByteArray(bad);
        replacement += QByteArray(marker.size() - replacement.size(), 'a');
        const std::string inProject =
            decodeError(QByteArray(projectBytes).replace(marker, replacement));
        // The message names the file given to decodeError and reports where the bad text was
        // found.
        EXPECT_EQ(inProject.rfind("Report project \"p.rpj\" is damaged: a text is not valid UTF-8 "
                                  "(at byte ",
                                  0),
                  0u)
            << inProject;
        // Only EReportError is caught here, so a snapshot failing with some other exception type
        // escapes and fails the test.
        try {
            decodeSnapshot(QByteArray(snapshotBytes).replace(marker, replacement),
                           QStringLiteral("r.rsf"));
            ADD_FAILURE() << "snapshot read without an error";
        } catch (const EReportError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(
                          "Report snapshot \"r.rsf\" is damaged: a text is not valid UTF-8", 0),
                      0u)
                << e.what();
        }
    }
}

TEST(ProjectFile, AnOversizedFileIsRefusedBeforeItIsRead) {
    QTemporaryDir dir;
    QFile sparse(dir.filePath("sparse.rpj"));
    ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
    sparse.write(encodeProject(projectFromJson(shippedLayoutJson())));
    // 3 << 30 is 3221225472, the exact count the message must report. The resize makes a hole, so
    // the file is large but holds almost no data.
    ASSERT_TRUE(sparse.resize(qint64(3) << 30)); // a hole of 3 GB after the project
    sparse.close();
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    try {
        loadProjectFile(sparse.fileName());
        FAIL() << "no error";
    } catch (const EReportError& e) {
        EXPECT_NE(std::string(e.what()).find("is damaged: it has 3221225472 bytes"),
                  std::string::npos)
            << e.what();
    }
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    // On Linux ru_maxrss is in kilobytes, so the limit is 64 MB of new peak memory. The 3 GB must
    // be refused from the file's size, before any of it is read.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024) << "kB of peak memory";
}

TEST(ProjectFile, UnreadableFileGivesTheFileOpenError) {
    QTemporaryDir dir;
    // A directory exists but cannot be read as a file.
    try {
        loadProjectFile(dir.path());
        FAIL() << "no error";
    } catch (const EFOpenError& e) {
        // "Cannot open file " is 17 characters long, so the message must begin with exactly that
        // text and then name the path.
        EXPECT_EQ(QString::fromStdString(e.what()).left(17), QStringLiteral("Cannot open file "));
        EXPECT_TRUE(QString::fromStdString(e.what()).contains(dir.path()));
    }
}

TEST(Rpjmake, WritesTheShippedProjectAndRefusesABadLayout) {
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("Project1.rpj"));
    // The rpjmake tool runs as a separate process. Exit status 0, plus a file that loads, shows it
    // wrote a valid project from the shipped layout.
    EXPECT_EQ(
        QProcess::execute(QStringLiteral(ZEMT_RPJMAKE), {QStringLiteral(ZEMT_SHIPPED_LAYOUT), out}),
        0);
    const Project p = loadProjectFile(out);
    EXPECT_EQ(p.reports.size(), 1u);

    const QString bad = dir.filePath(QStringLiteral("bad.json"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The band kind "Sidebar" is what makes this layout fail: the tool must exit with 1 and leave
    // no output file behind.
    f.write(R"({"reports":[{"name":"R","bands":[{"kind":"Sidebar"}]}]})");
    f.close();
    EXPECT_EQ(QProcess::execute(QStringLiteral(ZEMT_RPJMAKE), {bad, dir.filePath("x.rpj")}), 1);
    EXPECT_FALSE(QFile::exists(dir.filePath("x.rpj")));
}

TEST(Snapshot, RoundTripAndDamage) {
    ReportPages pages;
    pages.paperSize = QSizeF(210, 297);
    FontSpec bold;
    bold.bold = true;
    pages.pages.resize(2);
    PageItem text;
    text.rect = QRectF(15, 20, 40, 5.5);
    text.text = QStringLiteral("Королёва O'Neil");
    // fontIndex adds the bold font to pages.fonts if needed and returns its index. The page item
    // refers to fonts only by that index.
    text.font = pages.fontIndex(bold);
    text.align = Align::Right;
    pages.pages[0].items.push_back(text);
    PageItem line;
    line.kind = PageItem::Kind::Line;
    line.rect = QRectF(15, 30, 180, 0);
    line.penWidth = 0.4;
    pages.pages[1].items.push_back(line);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("r.rsf"));
    saveSnapshot(pages, file);
    EXPECT_EQ(loadSnapshot(file), pages);

    const QByteArray good = encodeSnapshot(pages);
    for (qsizetype n = 0; n < good.size(); ++n)
        EXPECT_THROW(decodeSnapshot(good.left(n), file), Exception) << "cut at " << n;
    // A single trailing byte after a complete snapshot is also refused, so the decoder checks that
    // it consumed the whole input.
    EXPECT_THROW(decodeSnapshot(good + "x", file), EReportError);
}

// A run's own file: page numbers stay patterns until painted, each page is
// read back alone through the index at the end of the file, and a damaged
// index is an error rather than wrong pages.
TEST(Snapshot, PagesAreReadOneAtATimeAndPageNumbersFilledInWhenShown) {
    ReportPages pages;
    pages.fonts.push_back(FontSpec());
    for (int i = 0; i < 3; ++i) {
        PageItem number;
        number.kind = PageItem::Kind::PageNumber;
        number.rect = QRectF(15, 280, 180, 5);
        number.text = QStringLiteral("Страница %p из %P");
        ReportPage page;
        // Page i holds i + 1 identical page-number items, so each page read back can be told apart
        // by its item count.
        page.items.assign(size_t(i + 1), number);
        pages.pages.push_back(page);
    }
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("run.tmp"));
    saveSnapshot(pages, file);
    const SnapshotFile read(file);
    ASSERT_EQ(read.pageCount(), 3);
    // Page 2 is read before page 0, which shows pages are found through the index rather than read
    // in sequence.
    EXPECT_EQ(read.page(2), pages.pages[2]);
    EXPECT_EQ(read.page(0), pages.pages[0]);
    // itemText fills %p with the one-based page number and %P with the page count. Page index 0 of
    // 3 gives "Страница 1 из 3". The stored text keeps the patterns.
    EXPECT_EQ(read.itemText(read.page(0).items[0], 0), QStringLiteral("Страница 1 из 3"));
    EXPECT_EQ(read.itemText(read.page(2).items[0], 2), QStringLiteral("Страница 3 из 3"));
    EXPECT_THROW(read.page(3), EReportError);
    EXPECT_EQ(*openSnapshot(file), pages);

    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    // The last eight bytes hold the position of the index, as in the sparse cases below. Changing
    // the first of them moves that position, and SnapshotFile must notice on construction, not
    // when a page is read.
    bytes[bytes.size() - 8] = char(bytes[bytes.size() - 8] + 1); // the index moved by a byte
    f.seek(0);
    f.write(bytes);
    f.close();
    EXPECT_THROW(SnapshotFile{file}, EReportError);
    EXPECT_THROW(openSnapshot(file), EReportError);
}

// Snapshots saved before pages were streamed (version 1) still open, and
// every file of the fuzz corpus opens or is refused with a message.
TEST(Snapshot, VersionOneFilesAndTheFuzzCorpus) {
    // A version 1 file is written by hand in the field order the decoder expects: header, paper
    // size, the font table, then pages stored inline with their items. There is no trailing index.
    BinaryWriter w;
    w.bytes(QByteArray("RSF\x1A", 4));
    w.u32(1);
    w.f64(210);
    w.f64(297);
    w.u32(1); // fonts
    w.string(QStringLiteral("DejaVu Sans"));
    w.f64(10);
    w.u8(0);
    w.u32(1); // pages
    w.u32(1); // items
    w.u8(1);
    for (double v : {15.0, 20.0, 40.0, 5.0})
        w.f64(v);
    w.string(QStringLiteral("Страница 1 из 1"));
    w.u16(0);
    w.u8(0);
    w.f64(0.2);
    const ReportPages old = decodeSnapshot(w.data(), QStringLiteral("old.rsf"));
    ASSERT_EQ(old.pageCount(), 1);
    EXPECT_EQ(old.pages[0].items[0].text, QStringLiteral("Страница 1 из 1"));
    // Re-encoding the old file in the current format and decoding it again must give the same
    // pages.
    EXPECT_EQ(decodeSnapshot(encodeSnapshot(old), QStringLiteral("new.rsf")), old);

    const QDir corpus(QStringLiteral(ZEMT_SNAPSHOT_CORPUS));
    const QStringList files = corpus.entryList(QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    for (const QString& name : files) {
        const QString path = corpus.filePath(name);
        try {
            const auto pages = openSnapshot(path);
            // A corpus file that opens must give the same pages by streaming and by full load, and
            // must survive a round trip. One that is refused must be refused by both paths.
            EXPECT_EQ(readAllPages(*pages), loadSnapshot(path)) << name.toStdString();
            EXPECT_EQ(decodeSnapshot(encodeSnapshot(*pages), name), *pages) << name.toStdString();
        } catch (const EReportError&) {
            EXPECT_THROW(loadSnapshot(path), EReportError) << name.toStdString();
        }
    }
}

namespace {

/// Bytes this process has read so far and its peak memory.
struct Usage {
    // Taken from rchar in /proc/self/io, which counts bytes this process got from read calls of
    // any kind. If that file cannot be opened, the value stays 0 and the byte check passes
    // trivially.
    qint64 bytesRead = 0;
    // ru_maxrss in kilobytes. It is a high-water mark, so it only grows when a new peak is
    // reached.
    qint64 peakKb = 0;
};

Usage usageNow() {
    Usage usage;
    QFile io(QStringLiteral("/proc/self/io"));
    if (io.open(QIODevice::ReadOnly))
        for (const QByteArray& line : io.readAll().split('\n'))
            if (line.startsWith("rchar:"))
                usage.bytesRead = line.mid(6).trimmed().toLongLong();
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    usage.peakKb = ru.ru_maxrss;
    return usage;
}

struct Piece {
    qint64 at;
    QByteArray bytes;
};

/// A file of `size` bytes that holds only `pieces`; the rest is a hole.
QString sparseFile(const QTemporaryDir& dir, qint64 size, const std::vector<Piece>& pieces) {
    const QString path = dir.filePath(QStringLiteral("sparse.rsf"));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The file is sized first and the pieces written after it, so every byte not covered by a
    // piece stays a hole that reads as zeros.
    EXPECT_TRUE(f.resize(size));
    for (const Piece& p : pieces)
        EXPECT_TRUE(f.seek(p.at) && f.write(p.bytes) == p.bytes.size());
    return path;
}

// 24 bytes: four signature bytes, a u32 version and two f64 paper dimensions. No fonts, pages or
// index follow.
QByteArray snapshotHeader(std::uint32_t version) {
    BinaryWriter w;
    w.bytes(QByteArray("RSF\x1A", 4));
    w.u32(version);
    w.f64(210);
    w.f64(297);
    return w.data();
}

QByteArray u32s(std::initializer_list<std::uint32_t> values) {
    BinaryWriter w;
    for (std::uint32_t v : values)
        w.u32(v);
    return w.data();
}

QByteArray u64s(std::initializer_list<std::uint64_t> values) {
    BinaryWriter w;
    for (std::uint64_t v : values)
        w.u64(v);
    return w.data();
}

} // namespace

// A file of a few kilobytes on disk can have an apparent length of
// gigabytes (a hole), and a few bytes can declare any length. Such files are
// refused with a message, without reading what they declare.
TEST(Snapshot, HugeDeclaredLengthsAreRefusedWithoutReadingThem) {
    constexpr qint64 size = 3LL << 30;
    // The index of a version 2 file: zero fonts, one page, and that page's offset, 24. This is the
    // length of snapshotHeader, so the page starts right after the header.
    const QByteArray oneFontlessPage = u32s({0, 1}) + u64s({24});
    // The index is 16 bytes and sits just before the 8-byte trailer. The single page therefore
    // spans from byte 24 to nearly 3 GB.
    const qint64 indexAtEnd = size - 8 - oneFontlessPage.size();
    struct Case {
        const char* shape;
        std::vector<Piece> pieces;
        const char* message;
    };
    // Each case lays the few real bytes over the hole in a different way. The trailer at size - 8
    // points at the index, for example at offset 24 in the first case, so the index itself covers
    // the whole hole. The two version 1 cases declare zero fonts and one page or 100 million pages
    // inline.
    const Case cases[] = {
        {"the index is the hole", {{0, snapshotHeader(2)}, {size - 8, u64s({24})}}, "an index of"},
        {"one page is the hole",
         {{0, snapshotHeader(2)},
          {indexAtEnd, oneFontlessPage},
          {size - 8, u64s({std::uint64_t(indexAtEnd)})}},
         "more than a page can hold"},
        {"a font name runs into the hole",
         {{0, snapshotHeader(2)},
          {1LL << 31, u32s({1, 0x3FFFFFFF})},
          {size - 8, u64s({1ULL << 31})}},
         "bytes, more than the"},
        {"version 1 pages before the hole",
         {{0, snapshotHeader(1) + u32s({0, 1})}},
         "data after the last page"},
        {"version 1 pages in the hole",
         {{0, snapshotHeader(1) + u32s({0, 100'000'000})}},
         "more than a snapshot holds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        QTemporaryDir dir;
        const QString path = sparseFile(dir, size, c.pieces);
        // The unary + turns each captureless lambda into a plain function pointer, so the
        // initializer list has a single element type. Both the streaming open and the full load
        // are checked.
        for (const auto& open : {+[](const QString& p) { openSnapshot(p); },
                                 +[](const QString& p) { loadSnapshot(p); }}) {
            const Usage before = usageNow();
            try {
                open(path);
                ADD_FAILURE() << "opened";
            } catch (const EReportError& e) {
                EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
                // Each message must name the file as well as the fault.
                EXPECT_NE(std::string(e.what()).find(path.toStdString()), std::string::npos);
            }
            const Usage after = usageNow();
            // Less than 4 MB read and 64 MB of new peak memory against a 3 GB file shows that
            // declared lengths are checked against the file before anything is read or allocated.
            EXPECT_LT(after.bytesRead - before.bytesRead, 4 << 20) << "bytes read";
            EXPECT_LT(after.peakKb - before.peakKb, 64 << 10) << "KB of memory more at the peak";
        }
    }
}

// However long a value, an item shows (and a snapshot keeps) no more than a
// page can show, and a cut never splits a character in two.
TEST(Snapshot, ItemTextsAreCutToWhatAPageShows) {
    // U+1F600 is a surrogate pair. In the third case the text is kMaxItemTextLength + 1 units, and
    // cutting at the limit would split the pair, so the whole emoji goes and kMaxItemTextLength -
    // 1 units remain.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // two UTF-16 units
    struct Case {
        const char* name;
        PageItem::Kind kind;
        QString text;
        qsizetype shown;
    };
    const Case cases[] = {
        {"huge text", PageItem::Kind::Text, QString(4'000'000, u'x'), kMaxItemTextLength},
        {"huge page number", PageItem::Kind::PageNumber, QString(4'000'000, u'7'),
         kMaxItemTextLength},
        {"character across the cut", PageItem::Kind::Text,
         QString(kMaxItemTextLength - 1, u'x') + emoji, kMaxItemTextLength - 1},
        {"short text", PageItem::Kind::Text, QStringLiteral("Королёва ") + emoji, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportPages pages;
        pages.fonts.push_back(FontSpec());
        PageItem item;
        item.kind = c.kind;
        item.rect = QRectF(15, 20, 40, 5);
        item.text = c.text;
        pages.pages.push_back(ReportPage{{item}});
        // Sizes and a prefix: a failure printing megabytes of text helps nobody.
        const auto expectShown = [&c](const QString& shown) {
            EXPECT_EQ(shown.size(), c.shown);
            EXPECT_TRUE(c.text.startsWith(shown));
        };
        // The same cut must come from the in-memory pages, from a page read through the index, and
        // from a full load. Saving therefore stores only the cut text.
        expectShown(pages.itemText(item, 0));

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("r.rsf"));
        saveSnapshot(pages, file);
        expectShown(SnapshotFile(file).page(0).items.at(0).text);
        expectShown(loadSnapshot(file).pages.at(0).items.at(0).text);
    }
}

TEST(OutputRules, FileNamesGetTheFormatsExtensionWhenTheyHaveNoDot) {
    struct Case {
        const char* typed;
        TReportFileFormat format;
        const char* expected;
    };
    const Case cases[] = {
        {"report", TReportFileFormat::ffRSF, "report.rsf"},
        {"  report  ", TReportFileFormat::ffRSF, "report.rsf"},
        {"report", TReportFileFormat::ffPRN, "report.prn"},
        {"report", TReportFileFormat::ffPDF, "report.pdf"},
        {"report.txt", TReportFileFormat::ffPRN, "report.txt"},
        {"/tmp/dir.d/report", TReportFileFormat::ffRSF, "/tmp/dir.d/report"},
        {"   ", TReportFileFormat::ffRSF, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reportOutputFileName(QString::fromUtf8(c.typed), c.format),
                  QString::fromUtf8(c.expected))
            << c.typed;
}

// A driver's filter that fails, cannot start or never ends is an error of
// its own, and the half-written output goes.
TEST(OutputRules, PrinterFilterFailuresAreErrorsAndLeaveNoFile) {
    QTemporaryDir dir;
    using std::chrono::milliseconds;
    struct Case {
        const char* script; ///< the filter's text; null: no such program
        milliseconds limit; ///< short only where the filter never ends
        std::string expected;
    };
    const Case cases[] = {
        {"#!/bin/sh\necho partial\nsleep 600\n", milliseconds(500),
         "Printer \"Laser\" took longer than 0.5 s to render the pages. Nothing was printed"},
        {"#!/bin/sh\necho partial\nexit 3\n", milliseconds(60000),
         "Printer \"Laser\" could not render the pages. Nothing was printed"},
        {nullptr, milliseconds(60000), "Printer \"Laser\" has no driver program"},
    };
    for (const Case& c : cases) {
        const QString filter = dir.filePath(QStringLiteral("filter"));
        // The filter left by the previous case is removed, so the case with a null script really
        // has no program at that path.
        QFile::remove(filter);
        if (c.script) {
            QFile file(filter);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.script);
            file.close();
            // The script is made executable by its owner only, so the first two cases run it and
            // fail by timeout or by exit status.
            file.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
        }
        const QString out = dir.filePath(QStringLiteral("out.prn"));
        try {
            // The filter gets no input pages. Each case fails whatever it is given, and the
            // "partial" it echoes must not survive as out.prn.
            runPrinterFilter(QStringLiteral("Laser"), filter, {}, out, c.limit);
            ADD_FAILURE() << "no error for " << (c.script ? c.script : "a missing program");
        } catch (const EReportError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.expected, 0), 0u) << e.what();
        }
        // Even after the filter has written output, every failure must delete the half-written
        // file.
        EXPECT_FALSE(QFile::exists(out)) << c.expected;
    }
}

TEST(OutputRules, PageSelections) {
    const std::pair<const char*, std::vector<int>> cases[] = {
        {"1-3", {1, 2, 3}}, {"2,4", {2, 4}}, {"4-", {4, 5}},     {"-2", {1, 2}},  {"7", {}},
        {"1-2-3", {}},      {"", {}},        {"3-9", {3, 4, 5}}, {"5,1", {5, 1}}, {"x,2", {2}},
    };
    // With 5 pages, ranges are inclusive and may be open at either end. Pages beyond 5 are dropped
    // ("3-9" gives 3, 4, 5; "7" gives nothing), the typed order is kept, an unreadable part such
    // as "x" is skipped, and "1-2-3" yields nothing.
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(parsePageSelection(QString::fromLatin1(text), 5), expected) << text;
}

TEST(OutputRules, PrinterLabel) {
    // With no printer the label is a fixed warning; a printer with an empty second field is
    // labelled by its name alone.
    EXPECT_EQ(reportPrinterLabel(std::nullopt), QStringLiteral("No printers installed!"));
    EXPECT_EQ(reportPrinterLabel(TReportPrinter{"Laser", "usb://1"}),
              QStringLiteral("Laser on usb://1"));
    EXPECT_EQ(reportPrinterLabel(TReportPrinter{"Laser", ""}), QStringLiteral("Laser"));
}

TEST(DataTypes, ReportDataTypeOfEachFieldType) {
    using F = TReportFieldType;
    using D = TReportDataType;
    const std::pair<F, D> cases[] = {
        {F::ftUnknown, D::dtString},    {F::ftFixedChar, D::dtString},
        {F::ftWideString, D::dtString}, {F::ftSmallint, D::dtInteger},
        {F::ftWord, D::dtInteger},      {F::ftAutoInc, D::dtInteger},
        {F::ftBoolean, D::dtBoolean},   {F::ftFloat, D::dtFloat},
        {F::ftCurrency, D::dtCurrency}, {F::ftBCD, D::dtBCD},
        {F::ftFMTBcd, D::dtBCD},        {F::ftDate, D::dtDate},
        {F::ftTime, D::dtTime},         {F::ftTimeStamp, D::dtDateTime},
        {F::ftMemo, D::dtMemo},         {F::ftGraphic, D::dtGraphic},
        {F::ftLargeint, D::dtInt64},    {F::ftFmtMemo, D::dtBlob},
        {F::ftGuid, D::dtBlob},         {F::ftVarBytes, D::dtBlob},
        {F::ftOraClob, D::dtBlob},
    };
    for (const auto& [field, data] : cases)
        EXPECT_EQ(reportDataType(field), data) << int(field);
}

// The report engine driven headless: data connections over a data set in
// memory, generation, PDF and printing, TReportProject runs with their
// dialogs and messages.
#include "MemoryDataSet.h"

#include "data/values/FormatSettings.h"
#include "report/ReportProject.h"
#include "report/data/ReportDataConnection.h"
#include "report/engine/ReportGenerator.h"
#include "report/files/ProjectFile.h"
#include "report/files/Snapshot.h"
#include "report/forms/ReportPreviewForm.h"
#include "report/forms/ReportSetupForm.h"
#include "report/forms/ReportStatusForm.h"
#include "report/model/ReportErrors.h"
#include "report/output/ReportLock.h"
#include "report/output/ReportOutput.h"
#include "shell/MessageBoxes.h"
#include "shell/TApplication.h"
#include "tests/support/MessageBoxes.h"
#include "tests/support/PdfTools.h"
#include "zemt/BuildConfig.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <deque>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#ifdef __GLIBC__
#include <malloc.h>
#endif

using namespace report;
using testsupport::pdfPages;
using testsupport::pdfText;
using testsupport::toolOutput;

namespace {

using Rows = std::vector<std::vector<std::optional<QString>>>;

// Ids count up from 20571. The three names repeat, and from the fourth student on they get the row
// index appended (i = 3 gives "Петров3"), so every name stays distinct; every student is in the
// same faculty and year.
MemoryDataSet makeStudents(int count = 3) {
    const QString names[] = {QStringLiteral("Петров"), QStringLiteral("Королёва"),
                             QStringLiteral("O'Neil")};
    Rows rows;
    for (int i = 0; i < count; ++i)
        rows.push_back(
            {QString::number(20571 + i), names[i % 3] + (i >= 3 ? QString::number(i) : QString()),
             QStringLiteral("Иван"), QStringLiteral("Экономический"), QStringLiteral("3")});
    return MemoryDataSet({"Id_zach", "Fname", "Lname", "Fakultet", "Kurs"}, rows);
}

// Four payments: Королёва (20572) has January and March, Петров (20571) has February, and a March
// payment with a null key belongs to no student. The second March row spells the cashier in lower
// case, and the filter test relies on that.
MemoryDataSet makePayments() {
    return MemoryDataSet({"Id_zach", "Kashier_fname", "Month_oplat", "Summ", "Date_platej"},
                         Rows{{"20572", "Иванова", "Январь", "500", "10.01.2024"},
                              {"20571", "Иванова", "Февраль", "700", "11.02.2024"},
                              {std::nullopt, "Иванова", "Март", "1", "01.03.2024"},
                              {"20572", "иванова", "Март", "900", "12.03.2024"}});
}

/// Every text on the pages, page by page.
QStringList pageTexts(const PageSource& pages, int page) {
    // Only text items are kept, each through itemText for this page, so page-dependent texts such
    // as page numbers come back filled in.
    QStringList out;
    for (const PageItem& item : pages.page(page).items)
        if (item.isText())
            out << pages.itemText(item, page);
    return out;
}

// Loads the project file whose path ZEMT_REPORT_PROJECT gives at build time.
Project shippedProject() {
    return loadProjectFile(QStringLiteral(ZEMT_REPORT_PROJECT));
}

/// Runs `act` on the next modal window, once one is showing. The watch ends
/// with the returned timer, at the end of the caller's scope: a watch whose
/// window never came must not act on a window of a later test.
[[nodiscard]] std::unique_ptr<QTimer> whenModal(std::function<void(QWidget*)> act) {
    // The timer polls every 10 ms for a modal window. It is owned by the caller, so destroying the
    // returned pointer ends the watch.
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(10);
    QTimer* watch = timer.get();
    // The timer is the connection's context object, so the lambda can no longer run once the timer
    // is destroyed.
    QObject::connect(watch, &QTimer::timeout, watch, [watch, act] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            // The timer stops before act runs, because act may spin a nested event loop; a timer
            // still running would fire again and act a second time on the same window.
            watch->stop();
            act(w);
        }
    });
    watch->start();
    return timer;
}

/// A run writing a snapshot to `file`, with no dialog.
void snapshotTo(TReportProject& project, const QString& file) {
    // Replaces any hook set before, so the destination set here is the only one in force for the
    // next Execute.
    project.onSystemCreated = [file](TReportSystem& s) {
        s.ShowSetupDialog = false;
        s.ReportDest = TReportDest::rdFile;
        s.FileFormat = TReportFileFormat::ffRSF;
        s.OutputFileName = file;
    };
}

// The data sets are declared before the connections and so outlive them; each connection is
// destroyed first and can restore its data set while the data set still exists.
struct Connections {
    MemoryDataSet students = makeStudents();
    MemoryDataSet payments = makePayments();
    // These names match the connections the shipped project asks for; a run without
    // ReportConnection2 aborts, as a later test shows.
    TReportDataSetConnection c1{QStringLiteral("ReportConnection1"), &students};
    TReportDataSetConnection c2{QStringLiteral("ReportConnection2"), &payments};
};

} // namespace

// ---- data connections -----------------------------------------------------

TEST(Connection, RestoreAfterARunThatFoundTheDataSetClosed) {
    MemoryDataSet ds = makeStudents();
    // The filter is set before the connection opens, so the test can check that Restore hands it
    // back unchanged.
    ds.setFilter(QStringLiteral("(Kurs=3)"));
    ds.setFiltered(true);
    TReportDataSetConnection c(QStringLiteral("C"), &ds);
    c.Open();
    EXPECT_TRUE(ds.active());
    // The disabled counter reads 1 while the connection holds the data set and must return to 0 on
    // Restore.
    EXPECT_EQ(ds.disabled, 1);
    for (c.First(); !c.Eof(); c.Next())
        ;
    c.Restore();
    EXPECT_FALSE(ds.active()); // closed again
    EXPECT_EQ(ds.disabled, 0);
    EXPECT_EQ(ds.filter(), QStringLiteral("(Kurs=3)"));
    EXPECT_TRUE(ds.filtered());
    EXPECT_FALSE(c.isOpen());
}

TEST(Connection, RestoreAfterARunThatFoundTheDataSetOpen) {
    MemoryDataSet ds = makeStudents();
    ds.open();
    ds.setCurrent(1);
    TReportDataSetConnection c(QStringLiteral("C"), &ds);
    c.Open();
    // opens stays at 1 because the data set was already open; the connection must not reopen it
    // and lose its current row.
    EXPECT_EQ(ds.opens, 1); // not reopened
    int rows = 0;
    for (c.First(); !c.Eof(); c.Next())
        ++rows;
    EXPECT_EQ(rows, 3);
    c.Restore();
    EXPECT_TRUE(ds.active());
    EXPECT_EQ(ds.current(), 1); // the same current row
    EXPECT_EQ(ds.disabled, 0);
}

TEST(Connection, EndOfDataRule) {
    // The first question after open is "is there no row?"; later ones ask the
    // data set. A data set left at its end (after Last) still gives its rows.
    MemoryDataSet empty({"A"}, Rows{});
    TReportDataSetConnection ce(QStringLiteral("E"), &empty);
    ce.Open();
    EXPECT_TRUE(ce.Eof());
    ce.Restore();

    MemoryDataSet one({"A"}, Rows{{"x"}});
    one.open();
    // The data set is left at its end before the connection opens, so this shows whether the first
    // Eof asks whether there is no row or simply reports the data set's position.
    one.last(); // at its end
    TReportDataSetConnection c1(QStringLiteral("O"), &one);
    c1.Open();
    EXPECT_FALSE(c1.Eof()); // first question: not empty
    EXPECT_TRUE(c1.Eof());  // later: the data set's own end
    c1.Restore();
}

TEST(Connection, LocalFilterSkipsNullAndDifferentRowsLeavingTheDataSetAlone) {
    MemoryDataSet ds = makePayments();
    TReportDataSetConnection c(QStringLiteral("C"), &ds);
    c.Open();
    // The test expects only the January row to pass these two clauses. The null-key row and the
    // row with the lower-case cashier are dropped, and the data set's own filter is left
    // untouched.
    c.SetFilter({{QStringLiteral("kashier_fname"), QStringLiteral(">"), QStringLiteral("Иванова")},
                 {QStringLiteral("Id_zach"), QStringLiteral("<>"), QStringLiteral("20572")}});
    QStringList months;
    for (c.First(); !c.Eof(); c.Next())
        months << c.GetRow()[2].text;
    EXPECT_EQ(months, QStringList{QStringLiteral("Январь")}); // "иванова" differs in case
    EXPECT_TRUE(ds.filter().isEmpty());
    EXPECT_FALSE(ds.filtered());

    // When no row passes, Eof must already be true after First, so a loop like the one above runs
    // zero times.
    c.SetFilter({{QStringLiteral("Id_zach"), QStringLiteral("="), QStringLiteral("99999")}});
    c.First();
    EXPECT_TRUE(c.Eof()); // no row passes: at end from the start
    // A clause on a column the data set lacks must throw rather than match nothing.
    EXPECT_THROW(c.SetFilter({{QStringLiteral("Nope"), QStringLiteral("="), QStringLiteral("1")}}),
                 EReportError);
    c.Restore();
}

TEST(Connection, ColumnsRowsAndRequestedFields) {
    MemoryDataSet ds = makePayments();
    TReportDataSetConnection c(QStringLiteral("C"), &ds);
    c.Open();
    // Every column comes back as a string type, and its display label is empty when it equals the
    // name.
    const auto cols = c.GetCols();
    ASSERT_EQ(cols.size(), 5u);
    EXPECT_EQ(cols[0].name, QStringLiteral("Id_zach"));
    EXPECT_EQ(cols[0].dataType, TReportDataType::dtString);
    EXPECT_TRUE(cols[0].displayLabel.isEmpty()); // same as the name
    c.First();
    c.Next();
    // Two Next calls from the first row reach the third row, the one with a null Id_zach.
    c.Next(); // the row with a null key
    // The mask requests columns 0 and 2. Column 1 is masked off and columns 3 and 4 lie beyond the
    // mask, so all three come back null whatever their data holds.
    const auto row = c.GetRow({true, false, true});
    EXPECT_TRUE(row[0].null);
    EXPECT_TRUE(row[1].null); // not requested
    EXPECT_FALSE(row[2].null);
    EXPECT_EQ(row[2].text, QStringLiteral("Март"));
    EXPECT_TRUE(row[3].null); // beyond the request list
    EXPECT_TRUE(c.GetSorts().empty());
    EXPECT_TRUE(c.ValidateRow());
    c.Restore();
}

TEST(Connection, FailedOpenGivesTheControlsBack) {
    MemoryDataSet ds = makeStudents();
    // failOpen makes the data set throw on open; the connection must still enable its controls
    // again and not count itself open.
    ds.failOpen = true;
    TReportDataSetConnection c(QStringLiteral("C"), &ds);
    EXPECT_THROW(c.Open(), std::runtime_error);
    EXPECT_EQ(ds.disabled, 0);
    EXPECT_FALSE(c.isOpen());
}

TEST(Connection, RegistryFindsByNameWithoutCaseForTheConnectionsLifetime) {
    MemoryDataSet ds = makeStudents();
    {
        // While this object exists it is listed under its name, and the lookup ignores case.
        TReportDataSetConnection c(QStringLiteral("ReportConnection9"), &ds);
        EXPECT_EQ(findReportConnection(QStringLiteral("reportconnection9")), &c);
        c.Open();
    } // destroyed while open: restored, and gone from the list
    // Leaving the scope destroyed the still-open connection: it must be unlisted, and its data set
    // closed with controls enabled again.
    EXPECT_EQ(findReportConnection(QStringLiteral("ReportConnection9")), nullptr);
    EXPECT_FALSE(ds.active());
    EXPECT_EQ(ds.disabled, 0);
}

// ---- generation and output ------------------------------------------------

TEST(Generator, StudentsEachFollowedByTheirPayments) {
    Connections data;
    const Project project = shippedProject();
    ReportGenerator gen(project, *project.activeReport());
    // A fixed print date and a fixed short date format make the printed date exactly 17.05.2024.
    // The previous settings are put back once the run has finished.
    gen.printDate = QDate(2024, 5, 17);
    const TFormatSettings saved = FormatSettings();
    FormatSettings().ShortDateFormat = "%d.%m.%Y";
    ASSERT_EQ(gen.run(), ReportGenerator::Status::Done);
    FormatSettings() = saved;
    const ReportPages& pages = gen.pages();
    ASSERT_EQ(pages.pageCount(), 1);
    const QStringList t = pageTexts(pages, 0);
    EXPECT_TRUE(t.contains(QStringLiteral("Студенты общежития и их платежи")));
    EXPECT_TRUE(t.contains(QStringLiteral("17.05.2024")));
    EXPECT_TRUE(t.contains(QStringLiteral("Страница 1 из 1")));
    // Петров (20571) has one payment, Королёва (20572) two, O'Neil none; the
    // payment with no key belongs to nobody.
    const int petrov = int(t.indexOf(QStringLiteral("Петров")));
    const int koroleva = int(t.indexOf(QStringLiteral("Королёва")));
    const int oneil = int(t.indexOf(QStringLiteral("O'Neil")));
    // The students must appear in data order; the index ranges between them then hold each
    // student's payment lines.
    ASSERT_TRUE(petrov >= 0 && koroleva > petrov && oneil > koroleva);
    EXPECT_EQ(t.mid(petrov, koroleva - petrov).filter(QStringLiteral("Февраль")).size(), 1);
    EXPECT_EQ(t.mid(koroleva, oneil - koroleva).filter(QStringLiteral("Январь")).size(), 1);
    EXPECT_EQ(t.mid(koroleva, oneil - koroleva).filter(QStringLiteral("Март")).size(), 1);
    // March appears once on the whole page, under Королёва, so the null-key March payment was
    // printed under nobody.
    EXPECT_EQ(t.filter(QStringLiteral("Март")).size(), 1);
    // Both connections are still held until the run restores them.
    EXPECT_TRUE(data.c1.isOpen() && data.c2.isOpen());
    // The generator leaves its connections open after run; only restoreConnections closes the data
    // sets again.
    gen.restoreConnections();
    EXPECT_FALSE(data.students.active() || data.payments.active());
}

TEST(Generator, PageBreaksRepeatHeadersAndNumberEveryPage) {
    MemoryDataSet students = makeStudents(150);
    MemoryDataSet payments = makePayments();
    TReportDataSetConnection c1(QStringLiteral("ReportConnection1"), &students);
    TReportDataSetConnection c2(QStringLiteral("ReportConnection2"), &payments);
    const Project project = shippedProject();
    ReportGenerator gen(project, *project.activeReport());
    std::vector<int> announced;
    // Returning true continues generation. The callback is expected once per page, so the number
    // of pages announced equals the final page count.
    gen.onPage = [&](int page) {
        announced.push_back(page);
        return true;
    };
    ASSERT_EQ(gen.run(), ReportGenerator::Status::Done);
    const int n = gen.pages().pageCount();
    ASSERT_GT(n, 2);
    EXPECT_EQ(int(announced.size()), n);
    int students_seen = 0;
    for (int p = 0; p < n; ++p) {
        const QStringList t = pageTexts(gen.pages(), p);
        EXPECT_TRUE(t.contains(QStringLiteral("Страница %1 из %2").arg(p + 1).arg(n))) << p;
        EXPECT_TRUE(t.contains(QStringLiteral("Фамилия"))) << p;
        students_seen += int(t.filter(QStringLiteral("Экономический")).size());
        for (const PageItem& item : gen.pages().pages[size_t(p)].items)
            EXPECT_LE(item.rect.bottom(), 297 - 12 + 1e-6);
    }
    EXPECT_EQ(students_seen, 150);
}

TEST(Generator, CancelStopsWithNoPagesAndUnknownConnectionAborts) {
    Connections data;
    const Project project = shippedProject();
    ReportGenerator gen(project, *project.activeReport());
    // Returning false on the first page cancels the run, and the generator then keeps no pages at
    // all.
    gen.onPage = [](int) { return false; };
    EXPECT_EQ(gen.run(), ReportGenerator::Status::Cancelled);
    EXPECT_EQ(gen.pages().pageCount(), 0);

    Project other = project;
    // Pointing the second data view at a connection nobody registered makes the run abort, and
    // missingConnection reports that name for the message.
    other.dataViews[1].connection = QStringLiteral("NoSuchConnection");
    ReportGenerator gen2(other, *other.activeReport());
    EXPECT_EQ(gen2.run(), ReportGenerator::Status::Aborted);
    EXPECT_EQ(gen2.missingConnection(), QStringLiteral("NoSuchConnection"));
}

TEST(Generator, DataViewIsItsFirstMatchAndAnUnknownViewIsAnError) {
    Connections data;
    Project project = shippedProject();
    // A later view of the same name (other case) does not take over.
    project.dataViews.push_back({QStringLiteral("STUDENTS"), QStringLiteral("NoSuchConnection")});
    ReportGenerator gen(project, *project.activeReport());
    EXPECT_EQ(gen.run(), ReportGenerator::Status::Done);
    gen.restoreConnections();

    // A view nobody declared is no connection name in disguise.
    Project unknown = shippedProject();
    Report report = *unknown.activeReport();
    for (Band& band : report.bands)
        if (band.kind == BandKind::Data)
            band.dataView = QStringLiteral("ReportConnection1");
    ReportGenerator gen2(unknown, report);
    try {
        gen2.run();
        ADD_FAILURE() << "no error";
    } catch (const EReportError& e) {
        EXPECT_STREQ(e.what(),
                     "Report \"StudentPayments\" uses the unknown data view \"ReportConnection1\"");
    }
    // The failure must come before the connection is opened, or before it is left open.
    EXPECT_FALSE(data.c1.isOpen());
}

// Copies the rectangle into the item's separate position and size fields.
LayoutItem layoutItem(ItemKind kind, QRectF rect, const QString& text = {}) {
    LayoutItem item;
    item.kind = kind;
    item.x = rect.x();
    item.y = rect.y();
    item.width = rect.width();
    item.height = rect.height();
    item.text = text;
    return item;
}

Band band(BandKind kind, double height, std::vector<LayoutItem> items) {
    Band b;
    b.kind = kind;
    b.height = height;
    b.items = std::move(items);
    return b;
}

/// A small page (100 x 60 mm, 10 mm margins, a 5 mm header) with framed
/// student rows of 10 mm and a framed summary of 12 mm: a body of 35 mm,
/// three rows to a page.
Report framedReport() {
    Report r;
    r.name = QStringLiteral("Framed");
    r.page = {100, 60, 10, 10, 10, 10};
    // The row frame fills the whole 80 x 10 band with a 0.5 mm pen.
    LayoutItem frame = layoutItem(ItemKind::Box, {0, 0, 80, 10});
    frame.penWidth = 0.5;
    Band rows =
        band(BandKind::Data, 10,
             {layoutItem(ItemKind::DataField, {2, 2, 40, 6}, QStringLiteral("Fname")), frame,
              layoutItem(ItemKind::Box, {70, 0, 50, 10})}); // cut at the right margin
    rows.dataView = QStringLiteral("Students");
    r.bands = {band(BandKind::PageHeader, 5, {}), rows,
               band(BandKind::Summary, 12,
                    {layoutItem(ItemKind::Text, {2, 3, 40, 6}, QStringLiteral("Итого по списку")),
                     layoutItem(ItemKind::Box, {0, 0, 80, 12})})};
    return r;
}

std::vector<QRectF> boxesOn(const ReportPage& page) {
    std::vector<QRectF> out;
    for (const PageItem& item : page.items)
        if (item.kind == PageItem::Kind::Box)
            out.push_back(item.rect);
    return out;
}

// Frames are drawn where each row is, cut at the margin; the summary comes
// once, right after the last row, or at the top of a page of its own when
// it does not fit under it.
TEST(Generator, FramedRowsAndTheSummaryAfterTheLastRow) {
    struct Case {
        int students;
        int pages;
        double summaryTop; ///< on the last page
    };
    // With 2 students the rows sit at 15 and 25 and end at 35; the 12 mm summary then ends at 47,
    // inside the 50 mm limit, so one page. With 3 students the rows end at 45, and 45 + 12 = 57
    // exceeds 50, so the summary moves to page 2, right under the header at 15.
    for (const Case& c : {Case{2, 1, 35}, Case{3, 2, 15}}) {
        MemoryDataSet students = makeStudents(c.students);
        TReportDataSetConnection connection(QStringLiteral("ReportConnection1"), &students);
        Project project;
        project.dataViews = {{QStringLiteral("Students"), QStringLiteral("ReportConnection1")}};
        ReportGenerator gen(project, framedReport());
        ASSERT_EQ(gen.run(), ReportGenerator::Status::Done);
        gen.restoreConnections();
        const ReportPages& pages = gen.pages();
        ASSERT_EQ(pages.pageCount(), c.pages) << c.students;

        std::vector<QRectF> expected;
        for (int row = 0; row < std::min(c.students, 3); ++row) {
            // The first row starts at 15: the 10 mm top margin plus the 5 mm header. Every later
            // row starts 10 mm lower.
            const double top = 15 + 10 * row;
            expected.push_back(QRectF(10, top, 80, 10));
            expected.push_back(QRectF(80, top, 10, 10));
        }
        const QRectF summaryFrame(10, c.summaryTop, 80, 12);
        // The summary frame is expected on the first page only when the report has a single page.
        if (c.pages == 1)
            expected.push_back(summaryFrame);
        EXPECT_EQ(boxesOn(pages.pages.front()), expected) << c.students;
        if (c.pages == 2) {
            EXPECT_EQ(boxesOn(pages.pages.back()), std::vector<QRectF>{summaryFrame});
        }

        for (int p = 0; p < c.pages; ++p)
            EXPECT_EQ(pageTexts(pages, p).count(QStringLiteral("Итого по списку")),
                      p == c.pages - 1 ? 1 : 0)
                << c.students << " page " << p;

        // Painted: the frame's left edge is drawn, its inside is not filled.
        QImage image(400, 240, QImage::Format_RGB32); // 4 pixels to the millimetre
        // At 4 pixels per millimetre, pixel (40, 80) is (10, 20) mm, on the first frame's left
        // edge. Pixel (240, 64) is (60, 16) mm, inside that frame and right of its field text,
        // which ends at 52 mm.
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            pages.paint(0, painter, QRectF(0, 0, 400, 240));
        }
        EXPECT_LT(qGray(image.pixel(40, 80)), 128) << "left edge of the first frame";
        EXPECT_EQ(qGray(image.pixel(240, 64)), 255) << "inside the first frame";
    }

    // In the PDF the summary follows the last student, on the last page.
    MemoryDataSet students = makeStudents(3);
    TReportDataSetConnection connection(QStringLiteral("ReportConnection1"), &students);
    Project project;
    project.dataViews = {{QStringLiteral("Students"), QStringLiteral("ReportConnection1")}};
    ReportGenerator gen(project, framedReport());
    ASSERT_EQ(gen.run(), ReportGenerator::Status::Done);
    gen.restoreConnections();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("framed.pdf"));
    writePdf(gen.pages(), pdf);
    // The extracted PDF text separates pages with form feeds, so each entry holds the text of one
    // page.
    const QStringList pdfPagesText = pdfText(pdf).split(u'\f');
    ASSERT_GE(pdfPagesText.size(), 2);
    EXPECT_TRUE(pdfPagesText[0].contains(QStringLiteral("O'Neil")));
    EXPECT_FALSE(pdfPagesText[0].contains(QStringLiteral("Итого")));
    EXPECT_TRUE(pdfPagesText[1].contains(QStringLiteral("Итого по списку")))
        << pdfPagesText[1].toStdString();
}

TEST(Output, PdfHoldsTheCyrillicTextsAndPrintingMakesTheCopies) {
    Connections data;
    const Project project = shippedProject();
    ReportGenerator gen(project, *project.activeReport());
    ASSERT_EQ(gen.run(), ReportGenerator::Status::Done);
    gen.restoreConnections();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("r.pdf"));
    writePdf(gen.pages(), pdf);
    const QString text = pdfText(pdf);
    for (const char* s : {"Студенты общежития и их платежи", "Петров", "Королёва", "O'Neil",
                          "Февраль", "Страница 1 из 1"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();

    // A real QPrinter writing PDF: it makes no copies itself, so they are sent
    // one after another.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString printed = dir.filePath(QStringLiteral("p.pdf"));
    printer.setOutputFileName(printed);
    // A one-page report printed with 3 copies and collation gives 3 pages in the output file, and
    // so three Петров texts.
    printPages(gen.pages(), printer, allPages(gen.pages()), 3, true);
    EXPECT_EQ(pdfPages(printed), 3);
    EXPECT_EQ(pdfText(printed).count(QStringLiteral("Петров")), 3);
}

// ---- project runs ---------------------------------------------------------

TEST(Project, MissingProjectThenPutInPlace) {
    Connections data;
    QTemporaryDir dir;
    TReportProject p;
    p.setProjectFile(dir.filePath(QStringLiteral("Project1")));
    // A file name with no extension is expected to get .rpj appended.
    EXPECT_EQ(p.ProjectFile(), dir.filePath(QStringLiteral("Project1.rpj")));
    try {
        p.Execute();
        FAIL() << "no error";
    } catch (const EReportError& e) {
        EXPECT_EQ(QString::fromStdString(e.what()),
                  QStringLiteral("The following reporting project does not exist:\n\"%1\"")
                      .arg(dir.filePath(QStringLiteral("Project1.rpj"))));
    }
    // A failed Execute leaves the project inactive; the same object then runs once the file
    // exists.
    EXPECT_FALSE(p.Active());
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZEMT_REPORT_PROJECT), p.ProjectFile()));
    const QString out = dir.filePath(QStringLiteral("out.rsf"));
    snapshotTo(p, out);
    p.Execute();
    EXPECT_TRUE(p.Active());
    EXPECT_TRUE(QFile::exists(out));
}

TEST(Project, LoadedOncePerProcess) {
    Connections data;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("P.rpj"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZEMT_REPORT_PROJECT), file));
    TReportProject p;
    p.setProjectFile(file);
    snapshotTo(p, dir.filePath(QStringLiteral("a.rsf")));
    // This first run loads the project. The project object keeps it, so the run after the file is
    // replaced still produces the real report.
    p.Execute();
    // Replaced by something that is not a project at all: not read again.
    QFile::remove(file);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("garbage");
    f.close();
    snapshotTo(p, dir.filePath(QStringLiteral("b.rsf")));
    p.Execute();
    EXPECT_EQ(loadSnapshot(dir.filePath(QStringLiteral("b.rsf"))).pageCount(), 1);
    EXPECT_EQ(
        pageTexts(loadSnapshot(dir.filePath(QStringLiteral("b.rsf"))), 0).filter("Петров").size(),
        1);
}

TEST(Project, ZeroLengthProjectRunsOneBlankPage) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Empty.rpj"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    TReportProject p;
    p.setProjectFile(file);
    snapshotTo(p, dir.filePath(QStringLiteral("blank.rsf")));
    // A zero-length project file is expected to give a run with one empty page rather than an
    // error.
    p.Execute();
    const ReportPages pages = loadSnapshot(dir.filePath(QStringLiteral("blank.rsf")));
    ASSERT_EQ(pages.pageCount(), 1);
    EXPECT_TRUE(pages.pages[0].items.empty());
}

TEST(Project, BadHeaderLeavesTheProjectClosed) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Bad.rpj"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Bytes the loader rejects as a project header, for a check of its error text.
    f.write("RPJ\x1A\x24\x9C\x00\x00\x01", 9);
    f.close();
    TReportProject p;
    p.setProjectFile(file);
    try {
        p.Execute();
        FAIL();
    } catch (const EReportError& e) {
        EXPECT_STREQ(e.what(), "Invalid Project Header Code");
    }
    EXPECT_FALSE(p.Active());
}

TEST(Project, CancelInOutputOptionsGivesNoOutputAndOpensNothing) {
    Connections data;
    TReportProject p;
    p.setProjectFile(QStringLiteral(ZEMT_REPORT_PROJECT));
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("never.rsf"));
    bool sawDialog = false, generated = false;
    // Only the file name is set and the setup dialog stays on, so the run stops at "Output
    // Options" before anything is generated.
    p.onSystemCreated = [out](TReportSystem& s) { s.OutputFileName = out; };
    p.onPagesGenerated = [&generated](const PageSource&) { generated = true; };
    // Any other modal window is closed, so an unexpected window cannot hang the run waiting for
    // input.
    const auto watch = whenModal([&](QWidget* w) {
        auto* setup = qobject_cast<TReportSetupForm*>(w);
        if (!setup) {
            ADD_FAILURE() << "expected \"Output Options\"";
            w->close();
            return;
        }
        sawDialog = true;
        EXPECT_EQ(setup->windowTitle(), QStringLiteral("Output Options"));
        QTest::mouseClick(setup->CancelBB, Qt::LeftButton);
    });
    p.Execute();
    EXPECT_TRUE(sawDialog);
    EXPECT_FALSE(QFile::exists(out));
    // opens of 0 show that a cancelled setup dialog leaves both data sets untouched.
    EXPECT_EQ(data.students.opens, 0);
    EXPECT_EQ(data.payments.opens, 0);
    EXPECT_FALSE(generated);
}

TEST(Project, CancelInReportStatusGivesNoOutputAndRestores) {
    // With 400 students the report spans several pages, so the cancel arrives while generation is
    // still under way.
    MemoryDataSet students = makeStudents(400); // several pages
    MemoryDataSet payments = makePayments();
    TReportDataSetConnection c1(QStringLiteral("ReportConnection1"), &students);
    TReportDataSetConnection c2(QStringLiteral("ReportConnection2"), &payments);
    TReportProject p;
    p.setProjectFile(QStringLiteral(ZEMT_REPORT_PROJECT));
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("never.rsf"));
    snapshotTo(p, out);
    QString statusSeen;
    // The single shot fires only once Execute spins the event loop, which is while the status
    // window shows. At that moment the label still names page 1.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* status = qobject_cast<TReportStatusForm*>(w); status && status->isVisible()) {
                statusSeen = status->StatusLabel->text();
                EXPECT_EQ(status->windowTitle(), QStringLiteral("Report Status"));
                QTest::mouseClick(status->CancelButton, Qt::LeftButton);
            }
    });
    p.Execute();
    EXPECT_EQ(statusSeen, QStringLiteral("Generating page 1"));
    EXPECT_FALSE(QFile::exists(out));
    EXPECT_FALSE(students.active() || payments.active());
    EXPECT_EQ(students.disabled + payments.disabled, 0);
}

TEST(Project, BusyLockAsksRetryOrCancel) {
    Connections data;
    TReportLock other; // another program's hold on the same lock file
    ASSERT_TRUE(other.acquire(std::chrono::milliseconds(0)));
    testsupport::DismissedBoxes boxes;
    // The first box is answered Retry and the second Cancel. Two boxes therefore show, each after
    // the lock attempt has waited lockTimeout.
    boxes.answers() = {QMessageBox::Retry, QMessageBox::Cancel};
    TReportProject p;
    p.setProjectFile(QStringLiteral(ZEMT_REPORT_PROJECT));
    p.lockTimeout = std::chrono::milliseconds(50);
    QTemporaryDir dir;
    snapshotTo(p, dir.filePath(QStringLiteral("never.rsf")));
    p.Execute();
    ASSERT_EQ(boxes.boxes().size(), 2u);
    EXPECT_EQ(boxes.boxes()[0].text,
              QStringLiteral("Unable to gain control of Report Data Communication System."));
    EXPECT_EQ(boxes.boxes()[0].buttons, QMessageBox::Retry | QMessageBox::Cancel);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("never.rsf"))));
    EXPECT_EQ(data.students.opens, 0);

    // Releasing the other holder lets the same project object acquire the lock on its next run.
    other.release(); // free again: the next run goes through
    snapshotTo(p, dir.filePath(QStringLiteral("now.rsf")));
    p.Execute();
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("now.rsf"))));
}

TEST(Project, UnknownConnectionIsReportedAndTheRunAborted) {
    MemoryDataSet students = makeStudents();
    TReportDataSetConnection c1(QStringLiteral("ReportConnection1"), &students);
    // no ReportConnection2 in this process
    testsupport::DismissedBoxes boxes;
    TReportProject p;
    p.setProjectFile(QStringLiteral(ZEMT_REPORT_PROJECT));
    QTemporaryDir dir;
    snapshotTo(p, dir.filePath(QStringLiteral("never.rsf")));
    // The missing connection is reported in a message box with only OK. Execute then returns
    // without throwing and leaves the students' data set closed and enabled.
    p.Execute();
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text,
              QStringLiteral("Error!  Could not open data connection \"ReportConnection2\".  "
                             "Aborting report."));
    EXPECT_EQ(boxes.boxes()[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("never.rsf"))));
    EXPECT_FALSE(students.active());
    EXPECT_EQ(students.disabled, 0);
}

TEST(Project, FailuresToPrintOrToWriteTheTemporaryFileAreErrors) {
    Connections data;
    TReportProject p;
    p.setProjectFile(QStringLiteral(ZEMT_REPORT_PROJECT));
    // The printer chosen in "Output Options" is gone when the pages are ready.
    p.onSystemCreated = [](TReportSystem& s) {
        s.ShowSetupDialog = false;
        s.ReportDest = TReportDest::rdPrinter;
        s.SelectedPrinter = TReportPrinter{QStringLiteral("RemovedPrinter"), QString()};
    };
    try {
        p.Execute();
        ADD_FAILURE() << "printing claimed success";
    } catch (const EReportError& e) {
        EXPECT_STREQ(e.what(), "Printer \"RemovedPrinter\" is not available. Nothing was printed");
    }
    EXPECT_FALSE(data.students.active());

    // The pages cannot go to their temporary file.
    QTemporaryDir dir;
    // TMPDIR is pointed at an ordinary file, where no temporary file can be created, so the run
    // must throw EFOpenError. TMPDIR is put back afterwards for later tests.
    const QByteArray tmp = qgetenv("TMPDIR");
    const QString notAFolder = dir.filePath(QStringLiteral("file"));
    QFile(notAFolder).open(QIODevice::WriteOnly);
    qputenv("TMPDIR", notAFolder.toLocal8Bit());
    snapshotTo(p, dir.filePath(QStringLiteral("out.rsf")));
    EXPECT_THROW(p.Execute(), EFOpenError);
    qputenv("TMPDIR", tmp);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("out.rsf"))));
    EXPECT_FALSE(data.students.active());
    EXPECT_EQ(data.students.disabled, 0);
}

TEST(Project, PreviewRunRemovesItsTemporaryFile) {
    Connections data;
    TReportProject p;
    p.setProjectFile(QStringLiteral(ZEMT_REPORT_PROJECT));
    // Only the dialog is turned off; the destination keeps its default, and this test expects that
    // default to be the preview.
    p.onSystemCreated = [](TReportSystem& s) { s.ShowSetupDialog = false; };
    QStringList during;
    const auto watch = whenModal([&](QWidget* w) {
        auto* preview = qobject_cast<TReportPreviewForm*>(w);
        if (!preview) { // closed first: a check that returns would leave it open
            ADD_FAILURE() << "expected the preview";
            w->close();
            return;
        }
        EXPECT_EQ(preview->windowTitle(), QStringLiteral("Report Preview"));
        // 615 x 450, widened when the whole tool bar needs more.
        EXPECT_EQ(preview->size(),
                  QSize(615, 450).expandedTo(QSize(preview->ToolBar->sizeHint().width(), 0)));
        // While the preview shows, exactly one RP* file exists in the temporary folder; after
        // Escape closes the preview, none may remain.
        during = QDir(QDir::tempPath()).entryList({QStringLiteral("RP*")}, QDir::Files);
        QTest::keyClick(preview, Qt::Key_Escape);
    });
    p.Execute();
    EXPECT_EQ(during.size(), 1);
    EXPECT_TRUE(QDir(QDir::tempPath()).entryList({QStringLiteral("RP*")}, QDir::Files).isEmpty());
    EXPECT_FALSE(data.students.active());
}

/// Bytes the heap holds for the program (zero where another allocator runs).
std::size_t heapInUse() {
#ifdef __GLIBC__
    // uordblks counts bytes in ordinary allocated chunks and hblkhd counts bytes in mmapped
    // blocks; together they give the heap in use.
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#else
    return 0;
#endif
}

// A run's pages live in its temporary file, read back a page at a time: the
// project holds nothing of a finished run (a second run leaves the heap as
// the first did), page numbers come from the file's own page count, and a
// second run makes the very same pages.
TEST(Project, ARunKeepsNoPagesAndASecondRunMakesTheSame) {
    TReportProject p;
    p.setProjectFile(QStringLiteral(ZEMT_REPORT_PROJECT));
    QTemporaryDir dir;
    snapshotTo(p, dir.filePath(QStringLiteral("out.rsf")));
    {
        // A first run on small data loads whatever the process loads once, so that load is not
        // counted against the runs being measured.
        Connections small; // fonts and the like are loaded once per process
        p.Execute();
    }
    MemoryDataSet students = makeStudents(500);
    MemoryDataSet payments = makePayments();
    TReportDataSetConnection c1(QStringLiteral("ReportConnection1"), &students);
    TReportDataSetConnection c2(QStringLiteral("ReportConnection2"), &payments);
    p.Execute();
    const std::size_t afterFirst = heapInUse();
    p.Execute();
    const std::size_t afterSecond = heapInUse();
    // A second run of 500 students may leave at most 64 KiB more on the heap than the first; more
    // than that would mean pages or rows are held between runs.
    EXPECT_LT(afterSecond, afterFirst + 64 * 1024)
        << "held after the second run: " << afterSecond - afterFirst;

    std::vector<ReportPages> runs;
    QStringList files;
    p.onPagesGenerated = [&](const PageSource& pages) {
        // The pages handed to the hook are read from the run's snapshot file. readAllPages copies
        // them out, so they stay available after that file is removed.
        EXPECT_NE(dynamic_cast<const SnapshotFile*>(&pages), nullptr);
        runs.push_back(readAllPages(pages));
        files += QDir(QDir::tempPath()).entryList({QStringLiteral("RP*")}, QDir::Files);
    };
    p.Execute();
    p.Execute();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_TRUE(runs[0] == runs[1]);
    const int n = runs[0].pageCount();
    ASSERT_GT(n, 10);
    EXPECT_TRUE(pageTexts(runs[0], 0).contains(QStringLiteral("Страница 1 из %1").arg(n)));
    EXPECT_TRUE(pageTexts(runs[0], n - 1).contains(QStringLiteral("Страница %1 из %1").arg(n)));
    // The snapshot written to out.rsf must hold the same pages as the ones the hook saw on the
    // second run.
    EXPECT_EQ(loadSnapshot(dir.filePath(QStringLiteral("out.rsf"))), runs[1]);
    // Each run showed exactly one temporary file while its hook ran, and both files are gone
    // afterwards.
    ASSERT_EQ(files.size(), 2);
    for (const QString& file : files)
        EXPECT_FALSE(QFile::exists(QDir(QDir::tempPath()).filePath(file))) << file.toStdString();
}

// ---- dialogs ----------------------------------------------------------------

TEST(SetupForm, WithoutPrintersOnlyPreview) {
    // With no printers, only the preview can be chosen: the printer and file choices and their
    // boxes are disabled, and OK stays enabled.
    setReportPrintersProvider([] { return QList<TReportPrinter>{}; });
    TReportSystem system;
    TReportSetupForm form(system);
    EXPECT_EQ(form.PrinterLabel->text(), QStringLiteral("No printers installed!"));
    EXPECT_FALSE(form.PrinterRB->isEnabled());
    EXPECT_FALSE(form.FileRB->isEnabled());
    EXPECT_TRUE(form.PreviewRB->isChecked());
    EXPECT_FALSE(form.SetupBB->isEnabled());
    EXPECT_FALSE(form.editFileName->isEnabled());
    EXPECT_FALSE(form.CopiesED->isEnabled());
    EXPECT_TRUE(form.bbtnOK->isEnabled());
    EXPECT_EQ(form.size(), QSize(295, 242));
    setReportPrintersProvider({});
}

TEST(SetupForm, FileNameRulesAndOptions) {
    setReportPrintersProvider([] { return QList<TReportPrinter>{{"Laser", "usb://laser"}}; });
    struct Case {
        int format;
        const char* typed;
        const char* expected;
    };
    // Format indexes 0 to 2 add .rsf, .prn and .pdf to a bare name. A typed name that already has
    // an extension keeps it, with its surrounding spaces trimmed.
    const Case cases[] = {{0, "report", "report.rsf"},
                          {1, "report", "report.prn"},
                          {2, "report", "report.pdf"},
                          {1, " out.txt ", "out.txt"}};
    for (const Case& c : cases) {
        TReportSystem system;
        TReportSetupForm form(system);
        EXPECT_EQ(form.PrinterLabel->text(), QStringLiteral("Laser on usb://laser"));
        EXPECT_EQ(form.cboxFormat->itemText(0), QStringLiteral("Report Snapshot File (RSF)"));
        EXPECT_EQ(form.cboxFormat->itemText(1), QStringLiteral("Native Printer Output (PRN)"));
        form.FileRB->setChecked(true);
        EXPECT_TRUE(form.editFileName->isEnabled());
        EXPECT_FALSE(form.CopiesED->isEnabled());
        EXPECT_FALSE(form.SetupBB->isEnabled());
        // An empty file name keeps OK disabled, and so does one made only of spaces.
        EXPECT_FALSE(form.bbtnOK->isEnabled()); // blank name
        QTest::keyClicks(form.editFileName, QStringLiteral("   "));
        EXPECT_FALSE(form.bbtnOK->isEnabled());
        form.editFileName->clear();
        QTest::keyClicks(form.editFileName, QString::fromLatin1(c.typed));
        EXPECT_TRUE(form.bbtnOK->isEnabled());
        form.cboxFormat->setCurrentIndex(c.format);
        QTest::mouseClick(form.bbtnOK, Qt::LeftButton);
        EXPECT_EQ(form.result(), QDialog::Accepted);
        EXPECT_EQ(system.ReportDest, TReportDest::rdFile);
        EXPECT_EQ(system.OutputFileName, QString::fromLatin1(c.expected));
    }
    // Printer: copies take digits only; preview clears the file name.
    TReportSystem system;
    system.OutputFileName = QStringLiteral("old.rsf");
    TReportSetupForm form(system);
    form.PrinterRB->setChecked(true);
    EXPECT_TRUE(form.CopiesED->isEnabled() && form.CollateCK->isEnabled());
    form.CopiesED->clear();
    // The copies box drops the letter, so "3x" reads as 3.
    QTest::keyClicks(form.CopiesED, QStringLiteral("3x"));
    EXPECT_EQ(form.CopiesED->text(), QStringLiteral("3"));
    form.CollateCK->setChecked(true);
    QTest::mouseClick(form.bbtnOK, Qt::LeftButton);
    EXPECT_EQ(system.ReportDest, TReportDest::rdPrinter);
    EXPECT_EQ(system.Copies, 3);
    EXPECT_TRUE(system.Collate);
    // With the printer chosen on OK, the file name set beforehand is cleared.
    EXPECT_TRUE(system.OutputFileName.isEmpty());
    setReportPrintersProvider({});
}

TEST(PreviewForm, KeysActionsStatusAndSnapshots) {
    ReportPages pages;
    pages.fonts.push_back(FontSpec());
    for (int i = 1; i <= 3; ++i) {
        ReportPage page;
        PageItem item;
        item.rect = QRectF(20, 20, 100, 6);
        item.text = QStringLiteral("Страница %1").arg(i);
        page.items.push_back(item);
        pages.pages.push_back(page);
    }
    TReportSystem system;
    TReportPreviewForm form(system, pages);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.StatusLabel->text(), QStringLiteral("Page 1 of 3"));
    EXPECT_EQ(form.PageCountLabel->text(), QStringLiteral("of 3"));
    EXPECT_FALSE(form.action("first")->isEnabled());
    EXPECT_FALSE(form.action("previous")->isEnabled());
    EXPECT_EQ(form.action("next")->toolTip(), QStringLiteral("Move to next page"));
    EXPECT_EQ(form.action("gotoPage")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_G));

    // Traced from page 1 of 3: E goes to 3, B to 1, N to 2 and then 3, N at the last page stays at
    // 3, and P goes back to 2.
    const std::pair<Qt::Key, int> keys[] = {{Qt::Key_E, 3}, {Qt::Key_B, 1}, {Qt::Key_N, 2},
                                            {Qt::Key_N, 3}, {Qt::Key_N, 3}, {Qt::Key_P, 2}};
    for (const auto& [key, page] : keys) {
        QTest::keyClick(form.ScrollBox, key);
        EXPECT_EQ(form.currentPage(), page);
    }
    EXPECT_EQ(form.StatusLabel->text(), QStringLiteral("Page 2 of 3"));
    // Q is no command of the preview, so the page stays as it was.
    QTest::keyClick(form.ScrollBox, Qt::Key_Q); // discarded
    EXPECT_EQ(form.currentPage(), 2);
    form.action("zoomIn")->trigger();
    EXPECT_EQ(form.zoom(), 110);
    // Fitting a whole page into the window gives a zoom below the 110 reached a step earlier.
    form.action("fitPage")->trigger();
    EXPECT_LT(form.zoom(), 110);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("shown.rsf"));
    form.saveAs(file);
    // A second preview, started with no pages, loads the saved snapshot and must hold pages equal
    // to the first preview's; its title ends with the file name in brackets.
    TReportPreviewForm other(system, ReportPages());
    other.openSnapshot(file);
    EXPECT_EQ(other.pages(), pages);
    EXPECT_TRUE(
        other.windowTitle().endsWith(QStringLiteral(" - [ ") + file + QStringLiteral(" ]")));

    QTest::keyClick(form.ScrollBox, Qt::Key_X);
    EXPECT_FALSE(form.isVisible());
}

TEST(PreviewForm, CtrlHomeEndScrollTheWholeToolBarShowsAndCommandsReportTheirErrors) {
    ReportPages pages;
    pages.fonts.push_back(FontSpec());
    pages.pages.resize(3);
    TReportSystem system;
    system.ReportTitle = QStringLiteral("Студенты общежития и их платежи");
    TReportPreviewForm form(system, pages);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // The window must be at least as wide as the tool bar wants, so every button shows.
    EXPECT_GE(form.width(), form.ToolBar->sizeHint().width());
    EXPECT_GE(form.height(), 450);

    // Ctrl+End: the bottom of the last page; Ctrl+Home: the top of the first,
    // also when already on that page.
    QScrollBar* v = form.ScrollBox->verticalScrollBar();
    // Ctrl+End goes to the last page and scrolls to its bottom; Ctrl+Home goes back to the first
    // page's top. End without Ctrl leaves the page as it is.
    QTest::keyClick(form.ScrollBox, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(form.currentPage(), 3);
    EXPECT_GT(v->value(), 0);
    EXPECT_EQ(v->value(), v->maximum());
    QTest::keyClick(form.ScrollBox, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(form.currentPage(), 1);
    EXPECT_EQ(v->value(), v->minimum());
    QTest::keyClick(form.ScrollBox, Qt::Key_End);
    EXPECT_EQ(form.currentPage(), 1);
    // Ctrl+Home must also scroll to the top when the first page is already shown.
    QTest::keyClick(form.ScrollBox, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(v->value(), v->minimum());

    // A PDF saved from the preview carries the report's title.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("saved.pdf"));
    form.saveAs(pdf);
    // pdfinfo reports the document's Title metadata, which must be the report title set on the
    // system.
    const QString metadata = toolOutput(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_TRUE(metadata.contains(
        QRegularExpression(QStringLiteral("Title: +Студенты общежития и их платежи\n"))))
        << metadata.toStdString();

    // Opening a damaged snapshot: a message, and the preview goes on.
    const QString damaged = dir.filePath(QStringLiteral("damaged.rsf"));
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("RSF\x1a garbage");
    file.close();
    testsupport::DismissedBoxes boxes;
    const auto watch = whenModal([&](QWidget* w) {
        auto* chooser = qobject_cast<QFileDialog*>(w);
        if (!chooser) {
            ADD_FAILURE() << "expected the file chooser";
            qobject_cast<QDialog*>(w)->reject();
            return;
        }
        // Typed as a whole path: selectFile() would wait for the folder's
        // listing, which a busy machine delivers late, and accept() would
        // then find nothing chosen and keep the chooser open.
        auto* typed = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!typed) {
            ADD_FAILURE() << "the chooser has no file name box";
            chooser->reject();
            return;
        }
        typed->setText(damaged);
        // accept is called through the meta-object rather than directly.
        QMetaObject::invokeMethod(chooser, "accept");
    });
    form.action("open")->trigger();
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(boxes.boxes()[0].text.contains(damaged)) << boxes.boxes()[0].text.toStdString();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.pageCount(), 3);
}

/// Pages of which one cannot be read, counting the reads.
class PagesWithABadOne : public PageSource {
public:
    // Serves pages from a ReportPages, but page() throws EReportError at index m_bad. reads is
    // mutable so the const page() can count every read.
    explicit PagesWithABadOne(ReportPages pages, int bad) : m_pages(std::move(pages)), m_bad(bad) {}
    QSizeF paper() const override { return m_pages.paper(); }
    const std::vector<FontSpec>& fontList() const override { return m_pages.fonts; }
    int pageCount() const override { return m_pages.pageCount(); }
    ReportPage page(int index) const override {
        ++reads;
        if (index == m_bad)
            throw EReportError("Invalid snapshot: page " + std::to_string(index + 1));
        return m_pages.page(index);
    }
    mutable int reads = 0;

private:
    ReportPages m_pages;
    int m_bad;
};

TEST(PreviewForm, APageIsReadOnceWhenTurnedToAndOneThatCannotBeReadIsOneMessage) {
    ReportPages pages;
    pages.fonts.push_back(FontSpec());
    pages.pages.resize(2);
    PageItem text;
    text.rect = QRectF(20, 10, 40, 5);
    text.text = QStringLiteral("Студенты общежития");
    pages.pages[0].items = {text};
    auto source = std::make_shared<PagesWithABadOne>(pages, 1);
    TReportSystem system;
    TReportPreviewForm form(system, source);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QAccessibleTextInterface* reader =
        QAccessible::queryAccessibleInterface(form.ScrollBox->widget())->textInterface();
    ASSERT_NE(reader, nullptr);
    // Repaints and accessible text reads after the page is first shown must not read the page
    // again, so the read count stays at this value.
    const int readsWhenShown = source->reads;
    for (int i = 0; i < 3; ++i) {
        form.ScrollBox->widget()->repaint();
        EXPECT_EQ(reader->text(0, reader->characterCount()), QStringLiteral("Студенты общежития"));
    }
    EXPECT_EQ(source->reads, readsWhenShown);

    testsupport::DismissedBoxes boxes;
    // Turning to the unreadable page gives one message and still shows page 2, with no text;
    // turning back gives no further message and shows page 1's text again.
    form.action("next")->trigger();
    form.ScrollBox->widget()->repaint();
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_TRUE(boxes.boxes()[0].text.contains(QStringLiteral("page 2")));
    EXPECT_EQ(form.currentPage(), 2);
    EXPECT_EQ(reader->characterCount(), 0);
    form.action("previous")->trigger();
    EXPECT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(reader->text(0, reader->characterCount()), QStringLiteral("Студенты общежития"));
}

int main(int argc, char** argv) {
    // Runs and their temporary files stay inside a folder of this test, and
    // so does the lock file.
    QTemporaryDir temp;
    qputenv("TMPDIR", temp.path().toLocal8Bit());
    TReportLock::setDefaultPath(temp.filePath(QStringLiteral("report.lock")));
    // Before the application object, which leaves the program its name alone.
    ::testing::InitGoogleTest(&argc, argv);
    // The test program uses TApplication in place of a plain QApplication, and the printer list it
    // sees is empty.
    TApplication app(argc, argv); // with the default error display
    setReportPrintersProvider([] { return QList<TReportPrinter>{}; });
    return RUN_ALL_TESTS();
}

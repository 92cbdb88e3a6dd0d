// The report preview driven headless: its keys belong to the page and its own
// boxes, never to a text box placed in the window later; another document
// shows at once; and printing from it puts out the pages chosen on "Print
// Range", or says why it prints nothing.
#include "report/files/Snapshot.h"
#include "report/forms/ReportPreviewForm.h"
#include "report/forms/ReportSetupForm.h"
#include "report/output/ReportOutput.h"
#include "shell/MessageBoxes.h"
#include "tests/support/MessageBoxes.h"
#include "tests/support/PdfTools.h"

#include <QAccessible>
#include <QApplication>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <string>

using namespace report;

void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

/// `count` pages, each with one text: `word` and its page number.
std::shared_ptr<ReportPages> numberedPages(int count, const QString& word) {
    auto pages = std::make_shared<ReportPages>();
    pages->fonts.push_back(FontSpec());
    for (int i = 1; i <= count; ++i) {
        PageItem item;
        item.rect = QRectF(20, 20, 100, 6);
        item.text = QStringLiteral("%1 %2").arg(word).arg(i);
        ReportPage page;
        page.items.push_back(item);
        pages->pages.push_back(page);
    }
    return pages;
}

/// What the shown page reads as, to a screen reader: its name and its text.
QString shownPage(TReportPreviewForm& form) {
    QAccessibleInterface* page = QAccessible::queryAccessibleInterface(form.ScrollBox->widget());
    QAccessibleTextInterface* text = page->textInterface();
    return page->text(QAccessible::Name) + QStringLiteral(": ") +
           text->text(0, text->characterCount());
}

/// A print range as the user sets it on "Print Range".
struct Range {
    enum Choice { All, Selection, Pages } choice;
    const char* selection = "";
    const char* from = "";
    const char* to = "";
};

void choose(TReportSetupForm& form, const Range& range) {
    QRadioButton* button = range.choice == Range::All         ? form.AllRB
                           : range.choice == Range::Selection ? form.SelectionRB
                                                              : form.PagesRB;
    QTest::mouseClick(button, Qt::LeftButton);
    const std::pair<QLineEdit*, const char*> boxes[] = {
        {form.SelectionED, range.selection}, {form.FromED, range.from}, {form.ToED, range.to}};
    for (const auto& [box, typed] : boxes) {
        if (range.choice == Range::All ||
            (box == form.SelectionED) != (range.choice == Range::Selection))
            continue;
        box->clear();
        QTest::keyClicks(box, QString::fromLatin1(typed));
    }
}

const TReportPrinter kPrinter{QStringLiteral("Laser"), QStringLiteral("usb://laser")};

} // namespace

// ---- keys -------------------------------------------------------------------

TEST(PreviewKeys, ATextBoxInTheWindowTakesWhatIsTypedAndThePageKeepsItsKeys) {
    TReportSystem system;
    TReportPreviewForm form(system, numberedPages(3, QStringLiteral("Страница")));
    auto* note = new QLineEdit(&form);
    form.layout()->addWidget(note);
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

    // Every letter here is also one of the page's keys: next, previous, end,
    // begin, fit, zoom in and out, exit.
    note->setFocus();
    const QString typed = QStringLiteral("Next Page, Begin + End - Fit Width, eXit");
    QTest::keyClicks(note, typed);
    EXPECT_EQ(note->text(), typed);
    EXPECT_EQ(form.currentPage(), 1);
    EXPECT_EQ(form.zoom(), 100);
    EXPECT_TRUE(form.isVisible());

    // The page and its own boxes still see the window's keys first.
    QWidget* page = form.ScrollBox->widget();
    page->setFocus();
    struct Case {
        QWidget* to;
        Qt::Key key;
        int page;
    };
    const Case cases[] = {{page, Qt::Key_N, 2},          {page, Qt::Key_E, 3},
                          {form.PageEdit, Qt::Key_B, 1}, {form.ZoomEdit, Qt::Key_N, 2},
                          {page, Qt::Key_P, 1},          {form.ScrollBox, Qt::Key_E, 3}};
    for (const Case& c : cases) {
        QTest::keyClick(c.to, c.key);
        EXPECT_EQ(form.currentPage(), c.page) << c.to->metaObject()->className() << " " << c.key;
    }
    EXPECT_EQ(form.PageEdit->text(), QStringLiteral("3"));
    QTest::keyClick(page, Qt::Key_Plus);
    EXPECT_EQ(form.zoom(), 110);
    EXPECT_EQ(note->text(), typed);
    QTest::keyClick(page, Qt::Key_X);
    EXPECT_FALSE(form.isVisible());
}

// ---- another document -------------------------------------------------------

TEST(PreviewDocument, AnotherDocumentShowsAtOnceAlsoAtTheAddressOfTheLast) {
    TReportSystem system;
    TReportPreviewForm form(system, numberedPages(3, QStringLiteral("Страница")));
    form.goToPage(2);
    EXPECT_EQ(shownPage(form), QStringLiteral("Page 2: Страница 2"));

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("other.rsf"));
    saveSnapshot(*numberedPages(2, QStringLiteral("Лист")), file);
    form.openSnapshot(file);
    EXPECT_EQ(form.pageCount(), 2);
    EXPECT_EQ(form.currentPage(), 1);
    EXPECT_EQ(shownPage(form), QStringLiteral("Page 1: Лист 1"));

    // A document at the very address of the one shown (here: the same pages,
    // changed in place) is another document all the same.
    const std::shared_ptr<ReportPages> pages = numberedPages(2, QStringLiteral("Лист"));
    form.showPages(pages);
    EXPECT_EQ(shownPage(form), QStringLiteral("Page 1: Лист 1"));
    pages->pages[0].items[0].text = QStringLiteral("Ведомость");
    form.showPages(pages);
    EXPECT_EQ(shownPage(form), QStringLiteral("Page 1: Ведомость"));
}

// ---- print range ------------------------------------------------------------

TEST(PrintRange, TheChosenPagesAndOnlyThoseArePrinted) {
    setReportPrintersProvider([] { return QList<TReportPrinter>{kPrinter}; });
    const std::shared_ptr<ReportPages> pages = numberedPages(5, QStringLiteral("Страница"));
    struct Case {
        Range range;
        QStringList printed;
    };
    // The Pages fields are clamped to the report: 0 reads as the first page,
    // a page past the end as the last.
    const Case cases[] = {
        {{Range::Pages, "", "2", "3"}, {"Страница 2", "Страница 3"}},
        {{Range::Selection, "1,4-"}, {"Страница 1", "Страница 4", "Страница 5"}},
        {{Range::Pages, "", "0", "2"}, {"Страница 1", "Страница 2"}},
        {{Range::Pages, "", "4", "99"}, {"Страница 4", "Страница 5"}},
        {{Range::All}, {"Страница 1", "Страница 2", "Страница 3", "Страница 4", "Страница 5"}},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.printed.join(u',').toStdString());
        TReportSystem system;
        TReportSetupForm form(system, pages->pageCount());
        choose(form, c.range);
        QTest::mouseClick(form.bbtnOK, Qt::LeftButton);
        ASSERT_EQ(form.result(), QDialog::Accepted);

        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString pdf = dir.filePath(QStringLiteral("printed.pdf"));
        printer.setOutputFileName(pdf);
        printPages(*pages, printer, form.chosenPages(), system.Copies, system.Collate);
        EXPECT_EQ(testsupport::pdfPages(pdf), c.printed.size());
        EXPECT_EQ(testsupport::pdfPageTexts(pdf), c.printed);
    }
    setReportPrintersProvider({});
}

TEST(PrintRange, ARangeWithoutAPageOfTheReportIsRefusedWithAMessage) {
    setReportPrintersProvider([] { return QList<TReportPrinter>{kPrinter}; });
    const Range cases[] = {
        {Range::Pages, "", "3", "2"}, {Range::Pages, "", "6", "9"}, {Range::Pages, "", "0", "0"},
        {Range::Pages, "", "1", ""},  {Range::Selection, "7-9"},    {Range::Selection, ","},
    };
    for (const Range& range : cases) {
        SCOPED_TRACE(std::string(range.selection) + "|" + range.from + "|" + range.to);
        TReportSystem system;
        TReportSetupForm form(system, 5);
        form.show();
        choose(form, range);
        testsupport::DismissedBoxes boxes;
        QTest::mouseClick(form.bbtnOK, Qt::LeftButton);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text,
                  QStringLiteral("No pages to print in this range. The report has pages 1 to 5."));
        EXPECT_EQ(boxes.boxes()[0].caption, QStringLiteral("Output Options"));
        EXPECT_EQ(boxes.boxes()[0].icon, QMessageBox::Warning);
        EXPECT_TRUE(form.isVisible()); // for another range, or Cancel
        EXPECT_NE(form.result(), QDialog::Accepted);
        EXPECT_EQ(system.ReportDest, TReportDest::rdPreview); // nothing taken yet
    }
    setReportPrintersProvider({});
}

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}

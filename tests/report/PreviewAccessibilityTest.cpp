// The report preview as assistive technology sees it: named bars and boxes,
// and the shown page as a document whose text is the page's, line by line.
#include "report/forms/PageTextAccessible.h"
#include "report/forms/ReportPreviewForm.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QScrollArea>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace report;

namespace {

// Builds a 40 x 5 text item whose top-left corner is (x, y); the content is read as UTF-8 so the
// Cyrillic literals arrive intact.
PageItem text(double x, double y, const char* content) {
    PageItem item;
    item.rect = QRectF(x, y, 40, 5);
    item.text = QString::fromUtf8(content);
    return item;
}

/// Two pages: a title, then a row of three texts given out of order, and a
/// line that is not text; then a page number.
ReportPages twoPages() {
    ReportPages pages;
    pages.fonts.push_back(FontSpec());
    ReportPage first;
    // The row texts sit at tops 20, 20.5 and 21, up to a unit apart, yet the test expects them on
    // one line ordered by x: 20571 (x 20), Петров (x 100), Физический (x 150); the title at top 10
    // comes first although it is listed second.
    first.items = {text(100, 20.5, "Петров"), text(20, 10, "Студенты общежития"),
                   text(20, 20, "20571"), text(150, 21, "Физический")};
    // A line item has no text, so it must leave no trace in the page's lines.
    PageItem line;
    line.kind = PageItem::Kind::Line;
    line.rect = QRectF(20, 17, 160, 0);
    first.items.push_back(line);
    ReportPage second;
    // On page index 1 of two pages, %p and %P are expected to read as 2 and 2.
    PageItem number = text(20, 10, "Страница %p из %P"); // filled in when shown
    number.kind = PageItem::Kind::PageNumber;
    second.items = {number};
    pages.pages = {first, second};
    return pages;
}

// Reads the accessible Name that Qt reports for a widget.
QString name(QObject* object) {
    return QAccessible::queryAccessibleInterface(object)->text(QAccessible::Name);
}

} // namespace

TEST(PreviewAccessibility, PageLinesTopToBottomAndLeftToRight) {
    const ReportPages pages = twoPages();
    // Texts sharing a line are joined with tabs, and lines are kept apart as list entries.
    EXPECT_EQ(pageTextLines(pages, 0),
              (QStringList{"Студенты общежития", "20571\tПетров\tФизический"}));
    EXPECT_EQ(pageTextLines(pages, 1), QStringList{"Страница 2 из 2"});
    // A page index past the last page gives no lines at all.
    EXPECT_TRUE(pageTextLines(pages, 2).isEmpty());
}

TEST(PreviewAccessibility, ShownPageIsADocumentWithItsText) {
    TReportSystem system;
    TReportPreviewForm form(system, twoPages());
    // The scroll area's inner widget is the shown page, and it is the object that must read as a
    // document.
    QAccessibleInterface* page = QAccessible::queryAccessibleInterface(form.ScrollBox->widget());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->role(), QAccessible::Document);
    QAccessibleTextInterface* text = page->textInterface();
    ASSERT_NE(text, nullptr);
    // The Name counts pages from one, while pageTextLines counts from zero.
    EXPECT_EQ(page->text(QAccessible::Name), QStringLiteral("Page 1"));
    EXPECT_EQ(text->text(0, text->characterCount()),
              QStringLiteral("Студенты общежития\n20571\tПетров\tФизический"));
    // goToPage takes a one-based number; the interface fetched earlier is expected to follow the
    // turn without being queried again.
    form.goToPage(2);
    EXPECT_EQ(page->text(QAccessible::Name), QStringLiteral("Page 2"));
    EXPECT_EQ(text->text(0, text->characterCount()), QStringLiteral("Страница 2 из 2"));
}

TEST(PreviewAccessibility, BarsBoxesAndToolButtonsHaveNames) {
    TReportSystem system;
    TReportPreviewForm form(system, twoPages());
    form.show();
    EXPECT_EQ(name(form.MainMenu), QStringLiteral("Menu bar"));
    EXPECT_EQ(name(form.ToolBar), QStringLiteral("Tool bar"));
    EXPECT_EQ(name(form.PageEdit), QStringLiteral("Page number"));
    EXPECT_EQ(name(form.ZoomEdit), QStringLiteral("Zoom percent"));
    QStringList buttons;
    // Actions shown by something other than a QToolButton, such as separators or embedded widgets,
    // are skipped, so the list holds only the named buttons in tool bar order.
    for (QAction* a : form.ToolBar->actions())
        if (auto* b = qobject_cast<QToolButton*>(form.ToolBar->widgetForAction(a)))
            buttons << name(b);
    EXPECT_EQ(buttons,
              (QStringList{"Open", "Save As", "Print", "First", "Previous", "Next", "Last",
                           "Zoom Out", "Zoom In", "Fit to Page Width", "Fit to Page", "Exit"}));
}

TEST(PreviewAccessibility, TabStopsAtThePageForItsTextToBeRead) {
    TReportSystem system;
    TReportPreviewForm form(system, twoPages());
    form.show();
    form.activateWindow();
    // Focus moves by Tab only in an active window, so the test waits for activation before sending
    // keys.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.ZoomEdit->setFocus();
    // Tab from the zoom box is expected to move focus to the page widget rather than past it.
    QTest::keyClick(form.ZoomEdit, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form.ScrollBox->widget());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(QApplication::focusWidget())->role(),
              QAccessible::Document);
}

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // The QApplication must exist before any test builds a widget; InitGoogleTest runs first and
    // removes its own flags from argv.
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}

// With Qt's Russian translations loaded, as on a Russian workstation: Qt's own
// texts are Russian, and every text the program gives in English stays as given.
#include "data/values/Exceptions.h"
#include "report/forms/ReportPreviewForm.h"
#include "report/forms/ReportSetupForm.h"
#include "report/forms/ReportStatusForm.h"
#include "report/output/ReportSystem.h"
#include "shell/MessageBoxes.h"
#include "shell/TApplication.h"
#include "shell/TForm.h"
#include "tests/support/MessageBoxes.h"

#include <QAbstractButton>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <gtest/gtest.h>

namespace {

// True as soon as one character is in the Cyrillic script, so a mixed text such as a Russian word
// followed by "Ctrl+Z" counts; an empty text gives false.
bool isCyrillic(const QString& text) {
    return std::any_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c.script() == QChar::Script_Cyrillic; });
}

/// Every caption of `form`'s buttons, labels and group boxes.
QStringList captions(const QWidget& form) {
    // findChildren searches all descendants, not only direct children, so captions inside group
    // boxes and pages are gathered too; duplicates are kept.
    QStringList texts;
    for (const QAbstractButton* b : form.findChildren<QAbstractButton*>())
        texts << b->text();
    for (const QLabel* l : form.findChildren<QLabel*>())
        texts << l->text();
    for (const QGroupBox* g : form.findChildren<QGroupBox*>())
        texts << g->title();
    // Captionless widgets are dropped, and sorting makes the result independent of creation order:
    // QString compares UTF-16 code units, so "   OK   " (space) comes before "&All" (ampersand),
    // then "...", then capitals.
    texts.removeAll(QString());
    texts.sort();
    return texts;
}

} // namespace

TEST(Translations, QtsOwnTextsAreRussian) {
    QLineEdit edit;
    // The caller owns the menu createStandardContextMenu returns; the unique_ptr deletes it when
    // the test ends.
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    ASSERT_FALSE(menu->actions().isEmpty());
    EXPECT_TRUE(isCyrillic(menu->actions().front()->text()))
        << menu->actions().front()->text().toStdString();
    // "QPlatformTheme" is the context Qt looks up for its standard button texts, so a Cyrillic
    // result shows qtbase_ru.qm was loaded.
    EXPECT_TRUE(isCyrillic(QCoreApplication::translate("QPlatformTheme", "Cancel")));
}

TEST(Translations, ConfirmationAndErrorBoxesKeepTheirEnglish) {
    QStringList seen;
    // Collects title, text and then every button text, in that order, into one list.
    auto look = [&seen](QMessageBox& box) {
        seen << box.windowTitle() << box.text();
        for (QAbstractButton* b : box.buttons())
            seen << b->text();
    };
    testsupport::whenBoxShown(look);
    confirmDeleteRecord();
    // Qt's own "Cancel" is Russian here, as the previous test shows, so English button texts mean
    // the box carries the program's words.
    EXPECT_EQ(seen, (QStringList{"Confirm", "Delete record?", "OK", "Cancel"}));
    seen.clear();
    testsupport::whenBoxShown(look);
    showErrorBox(QStringLiteral("ADOQuery1: Cannot perform this operation on a closed dataset."),
                 QStringLiteral("Project1"));
    // Only the last entry is checked: the single button's text, which must stay "OK".
    EXPECT_EQ(seen.back(), QStringLiteral("OK"));

    TForm window;
    window.Show();
    try {
        // The window is already visible after Show(), so ShowModal must throw; reaching FAIL means
        // it returned without an error.
        window.ShowModal();
        FAIL() << "no error";
    } catch (const EInvalidOperation& e) {
        EXPECT_STREQ(e.what(), "Cannot make a visible window modal");
    }
}

TEST(Translations, ReportDialogsKeepTheirEnglish) {
    // A spooler test may add a queue meanwhile; its name is no caption of ours.
    setReportPrintersProvider([] { return QList<TReportPrinter>{}; });
    // With no printers, the setup form shows "No printers installed!" and no queue name, keeping
    // the expected caption list fixed.
    TReportSystem system;
    TReportSetupForm setup(system, 3); // with its "Print Range" page
    EXPECT_EQ(setup.windowTitle(), QStringLiteral("Output Options"));
    // Listed in the order captions() sorts them; the ampersands are mnemonic markers and are
    // compared as given.
    EXPECT_EQ(captions(setup), (QStringList{"   OK   ",
                                            "&All",
                                            "&Copies",
                                            "&Duplex",
                                            "&File",
                                            "&Pages",
                                            "&Printer",
                                            "&Selection",
                                            "&Setup",
                                            "...",
                                            "C&ollate",
                                            "Cancel",
                                            "Format:",
                                            "From",
                                            "No printers installed!",
                                            "Options",
                                            "Pre&view",
                                            "Print Range",
                                            "Report Destination",
                                            "Selected Printer",
                                            "To"}));
    // Tab texts belong to no button, label or group box, so captions() misses them and they are
    // checked here.
    EXPECT_EQ(setup.PageControl->tabText(0), QStringLiteral("Output"));
    EXPECT_EQ(setup.PageControl->tabText(1), QStringLiteral("Print Range"));

    TReportStatusForm status(system);
    EXPECT_EQ(status.windowTitle(), QStringLiteral("Report Status"));
    EXPECT_EQ(status.CancelButton->text(), QStringLiteral("Cancel"));

    // An empty set of pages is enough to build the preview and its actions.
    TReportPreviewForm preview(system, report::ReportPages());
    EXPECT_EQ(preview.windowTitle(), QStringLiteral("Report Preview"));
    const std::pair<const char*, QKeySequence> shortcuts[] = {
        {"open", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {"exit", QKeySequence(Qt::Key_Escape)},
        {"previous", QKeySequence(Qt::CTRL | Qt::Key_PageUp)},
        {"next", QKeySequence(Qt::CTRL | Qt::Key_PageDown)},
        {"last", QKeySequence(Qt::CTRL | Qt::Key_End)},
        {"zoomIn", QKeySequence(Qt::Key_Plus)},
        {"zoomOut", QKeySequence(Qt::Key_Minus)}};
    // Shortcuts are compared as key sequences, so only the keys matter; the name is streamed so a
    // failure says which action differs.
    for (const auto& [name, keys] : shortcuts)
        EXPECT_EQ(preview.action(QString::fromLatin1(name))->shortcut(), keys) << name;
    EXPECT_EQ(preview.action("gotoPage")->text(), QStringLiteral("&Go to Page #"));
    EXPECT_EQ(preview.action("fitWidth")->toolTip(), QStringLiteral("Zoom to fit page width"));
}

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // A Russian workstation: the application object loads Qt's translations
    // for the workstation's language at start.
    qunsetenv("LC_ALL");
    qunsetenv("LC_MESSAGES");
    // LC_ALL and LC_MESSAGES take precedence over LANG, so they are cleared first; all of this
    // must happen before TApplication is built.
    qputenv("LANG", "ru_RU.UTF-8");
    TApplication app(argc, argv);
    // Without the Russian catalog Qt's texts stay English and every test would fail for that
    // reason alone, so the run stops with exit code 1 instead.
    if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) +
                       QStringLiteral("/qtbase_ru.qm"))) {
        fprintf(stderr, "Qt's Russian translations are missing (run tools/setup-debian)\n");
        return 1;
    }
    return RUN_ALL_TESTS();
}

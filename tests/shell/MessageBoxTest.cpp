// Real message boxes, shown and answered on screen (offscreen platform), not
// through the test hook: what the operator sees in them.
#include "shell/MessageBoxes.h"
#include "shell/TApplication.h"
#include "tests/support/MessageBoxes.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>
#include <functional>
#include <gtest/gtest.h>

using testsupport::whenBoxShown;

namespace {

/// A desktop theme that lays dialog buttons out in its own order.
class ThemeLayout : public QProxyStyle {
public:
    // Wraps the fusion style and changes only the dialog button layout hint, so each pass of the
    // loop imitates a different desktop.
    explicit ThemeLayout(QDialogButtonBox::ButtonLayout layout)
        : QProxyStyle(QStyleFactory::create(QStringLiteral("fusion"))), layout_(layout) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override {
        if (hint == SH_DialogButtonLayout)
            return layout_;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }

private:
    QDialogButtonBox::ButtonLayout layout_;
};

} // namespace

TEST(MessageBox, ConfirmationShowsOkBeforeCancelOnEveryTheme) {
    const QDialogButtonBox::ButtonLayout layouts[] = {
        QDialogButtonBox::WinLayout, QDialogButtonBox::MacLayout, QDialogButtonBox::KdeLayout,
        QDialogButtonBox::GnomeLayout, QDialogButtonBox::AndroidLayout};
    for (QDialogButtonBox::ButtonLayout layout : layouts) {
        // QApplication takes ownership of the style and deletes the one it replaces.
        QApplication::setStyle(new ThemeLayout(layout));
        bool seen = false;
        whenBoxShown([&](QMessageBox& box) {
            seen = true;
            QAbstractButton* ok = box.button(QMessageBox::Ok);
            QAbstractButton* cancel = box.button(QMessageBox::Cancel);
            ASSERT_TRUE(ok && cancel);
            EXPECT_EQ(box.windowTitle(), QStringLiteral("Confirm"));
            EXPECT_EQ(box.text(), QStringLiteral("Delete record?"));
            EXPECT_EQ(ok->text(), QStringLiteral("OK"));
            EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
            // Compares x positions within the box, so OK must stand left of Cancel whatever layout
            // the theme asks for.
            EXPECT_LT(ok->mapTo(&box, QPoint()).x(), cancel->mapTo(&box, QPoint()).x())
                << "theme layout " << layout;
            EXPECT_EQ(box.defaultButton(), box.button(QMessageBox::Ok));
        });
        EXPECT_FALSE(confirmDeleteRecord()); // Escape is Cancel
        // Shows that the callback ran, so its checks were not silently missed.
        EXPECT_TRUE(seen);
    }
    // Restores plain fusion so the last layout override does not carry into later tests.
    QApplication::setStyle(QStringLiteral("fusion"));
}

TEST(MessageBox, TextIsNeverReadAsMarkup) {
    // An error text quotes what was typed, such as a date cell's "<b>1".
    const QString typed = QStringLiteral("Invalid date: <b>1");
    const std::function<void()> boxes[] = {
        [&] { showErrorBox(typed, QStringLiteral("Project1")); },
        [&] { showPlainMessage(typed); },
    };
    for (const auto& show : boxes) {
        QString shown;
        Qt::TextFormat format = Qt::AutoText;
        whenBoxShown([&](QMessageBox& box) {
            format = box.textFormat();
            // qt_msgbox_label is the object name Qt gives the message label. If it is not found,
            // shown stays empty and the comparison fails.
            if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
                shown = label->text();
        });
        show();
        EXPECT_EQ(format, Qt::PlainText);
        EXPECT_EQ(shown, typed);
    }
}

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Built after InitGoogleTest, which has already removed its own flags from argv.
    TApplication app(argc, argv);
    return RUN_ALL_TESTS();
}

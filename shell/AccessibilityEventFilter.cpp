#include "shell/AccessibilityEventFilter.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QStyle>
#include <memory>
#include <mutex>

namespace {

// What heard the events before the filter came; nullptr is the platform's
// accessibility bridge, which Qt calls only while no handler is installed.
QAccessible::UpdateHandler passOn = nullptr;

// The widget last told to have the focus, and whether the filter told it
// ahead of Qt (whose own telling then follows and is dropped).
QPointer<QObject> toldFocus;
bool toldAhead = false;

void filterEvent(QAccessibleEvent* event);

void forward(QAccessibleEvent* event) {
    if (passOn) {
        passOn(event);
        return;
    }
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(filterEvent);
}

/// The text as the box shows it: one mask character for each character, or
/// nothing at all for a box that shows nothing.
QString maskedText(QObject* box, const QString& text) {
    QChar mask = QLatin1Char('*');
    if (auto* edit = qobject_cast<QLineEdit*>(box)) {
        if (edit->echoMode() == QLineEdit::NoEcho)
            return {};
        mask =
            QChar(edit->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, edit));
    }
    return QString(text.size(), mask);
}

bool isTextChange(QAccessible::Event type) {
    return type == QAccessible::TextInserted || type == QAccessible::TextRemoved ||
           type == QAccessible::TextUpdated;
}

/// The same change with the box's mask in place of the text.
std::unique_ptr<QAccessibleEvent> maskedChange(QAccessibleEvent* event, QAccessibleInterface* box) {
    QObject* object = box->object();
    if (event->type() == QAccessible::TextInserted) {
        const auto* insert = static_cast<QAccessibleTextInsertEvent*>(event);
        auto masked = std::make_unique<QAccessibleTextInsertEvent>(
            box, insert->changePosition(), maskedText(object, insert->textInserted()));
        masked->setCursorPosition(insert->cursorPosition());
        return masked;
    }
    if (event->type() == QAccessible::TextRemoved) {
        const auto* remove = static_cast<QAccessibleTextRemoveEvent*>(event);
        auto masked = std::make_unique<QAccessibleTextRemoveEvent>(
            box, remove->changePosition(), maskedText(object, remove->textRemoved()));
        masked->setCursorPosition(remove->cursorPosition());
        return masked;
    }
    const auto* update = static_cast<QAccessibleTextUpdateEvent*>(event);
    auto masked = std::make_unique<QAccessibleTextUpdateEvent>(
        box, update->changePosition(), maskedText(object, update->textRemoved()),
        maskedText(object, update->textInserted()));
    masked->setCursorPosition(update->cursorPosition());
    return masked;
}

bool isCaretOrSelection(QAccessible::Event type) {
    return type == QAccessible::TextCaretMoved || type == QAccessible::TextSelectionChanged;
}

/// Keeps the order a screen reader relies on. Qt tells where an edit box's
/// caret is as the box takes the focus, and only then that it has the focus;
/// a screen reader takes the caret's box for the focus without a word and
/// then has nothing new to say when told of the focus. Returns false for an
/// event that was told already.
bool tellFocusFirst(QAccessibleEvent* event) {
    QObject* object = event->object();
    if (event->type() == QAccessible::Focus) {
        const bool told = toldAhead && object && object == toldFocus;
        toldFocus = object;
        toldAhead = false;
        return !told;
    }
    if (isCaretOrSelection(event->type()) && object && object != toldFocus &&
        object == QApplication::focusWidget()) {
        QAccessibleEvent focus(object, QAccessible::Focus);
        toldFocus = object;
        toldAhead = true;
        forward(&focus);
    }
    return true;
}

void filterEvent(QAccessibleEvent* event) {
    if (!tellFocusFirst(event))
        return;
    if (isTextChange(event->type())) {
        QAccessibleInterface* box = event->accessibleInterface();
        if (box && box->state().passwordEdit) {
            forward(maskedChange(event, box).get());
            return;
        }
    }
    forward(event);
}

} // namespace

void installAccessibilityEventFilter() {
    static std::once_flag once;
    std::call_once(once, [] { passOn = QAccessible::installUpdateHandler(filterEvent); });
}

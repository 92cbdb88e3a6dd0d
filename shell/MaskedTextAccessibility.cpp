#include "shell/MaskedTextAccessibility.h"

#include <QAccessible>
#include <QLineEdit>
#include <QStyle>
#include <memory>
#include <mutex>

namespace {

// What heard the events before the filter came; nullptr is the platform's
// accessibility bridge, which Qt calls only while no handler is installed.
QAccessible::UpdateHandler passOn = nullptr;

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

void filterEvent(QAccessibleEvent* event) {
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

void installMaskedTextAccessibility() {
    static std::once_flag once;
    std::call_once(once, [] { passOn = QAccessible::installUpdateHandler(filterEvent); });
}

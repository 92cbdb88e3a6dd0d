/*
 * Adapts a line edit into the grid's cell editor and hands every decision about the data to a
 * CellEditorHost. Key presses enter through event and keyPressEvent and pass through handleKey. A
 * key reaches the line edit only after the host has declined it. A key that would change the text
 * also needs the field to accept its characters and the host to agree to begin editing. typeText
 * and the context menu's commands go through the same checks.
 */
#include "controls/grid/GridEditor.h"

#include "controls/grid/CellEditorHost.h"
#include "data/dataset/TField.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QStyleHints>

GridEditor::GridEditor(CellEditorHost& host, QWidget* parent) : QLineEdit(parent), host_(host) {
    setFrame(false);
    setTextMargins(1, 0, 1, 0);
    // textEdited fires for changes the operator makes, not for text set by the program, so loading
    // a cell's value does not look like an edit to the host.
    connect(this, &QLineEdit::textEdited, this, [this] { host_.editorTextEdited(); });
}

bool GridEditor::charactersAllowed(const QString& text) const {
    const TField* field = host_.editedField();
    if (!field)
        return false;
    // Checking UCS-4 code points treats a character outside the basic plane as one character
    // rather than two surrogates; an empty text passes whenever a field exists.
    for (char32_t ch : text.toUcs4()) {
        if (!field->IsValidChar(ch))
            return false;
    }
    return true;
}

void GridEditor::typeText(const QString& text) {
    if (!charactersAllowed(text)) {
        QApplication::beep();
        return;
    }
    // A refusal from beginEditing drops the text without a beep.
    if (!host_.beginEditing())
        return;
    insert(text);
    host_.editorTextEdited();
}

bool isCellTabKey(QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    return (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
           !(key->modifiers() & Qt::AltModifier);
}

bool GridEditor::event(QEvent* event) {
    // Without this, the base event handling would spend Tab and Shift+Tab on moving the focus to
    // the next control; routed to keyPressEvent, they reach the host as moves between cells.
    if (isCellTabKey(event)) {
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    return QLineEdit::event(event);
}

void GridEditor::keyPressEvent(QKeyEvent* event) {
    // An error raised by the host or the field while a key is handled goes to the host's error
    // display instead of leaving the event handler; menu commands replayed as keys are covered
    // too.
    try {
        handleKey(event);
    } catch (const std::exception& error) {
        host_.showError(error);
    }
}

void GridEditor::handleKey(QKeyEvent* event) {
    // Tried before the host, so Ctrl+Home and Ctrl+End never reach the grid while the editor is
    // open.
    if (moveToLineEnd(event))
        return;
    if (host_.handleEditorKey(event))
        return;
    // Caret moves, Copy and other keys that leave the text as it is go straight to the line edit
    // without putting the data set into editing.
    if (!wouldChangeText(event)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const QString inserted = insertedText(event);
    // An empty result means a deletion, undo or redo, which has no characters to check.
    if (!inserted.isEmpty() && !charactersAllowed(inserted)) {
        QApplication::beep();
        return;
    }
    // The first change puts the data set into editing; a field that cannot
    // change drops the key.
    if (!host_.beginEditing())
        return;
    QLineEdit::keyPressEvent(event);
}

// A cell holds one line, so Ctrl+Home and Ctrl+End go to its ends as Home
// and End do; the grid's jumps to the first or last record wait until the
// editor is closed.
bool GridEditor::moveToLineEnd(const QKeyEvent* event) {
    const int key = event->key();
    if ((key != Qt::Key_Home && key != Qt::Key_End) || !(event->modifiers() & Qt::ControlModifier))
        return false;
    const bool mark = event->modifiers() & Qt::ShiftModifier;
    key == Qt::Key_Home ? home(mark) : end(mark);
    return true;
}

QString GridEditor::insertedText(const QKeyEvent* event) const {
    // A paste is checked as the whole clipboard text it would insert.
    if (event->matches(QKeySequence::Paste))
        return QApplication::clipboard()->text();
    const QString text = event->text();
    // With Ctrl or Alt held, the key is a command rather than typing; keys such as Enter give
    // control characters that fail isPrint.
    const bool command = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
    if (!command && !text.isEmpty() && text.at(0).isPrint())
        return text;
    return {};
}

bool GridEditor::wouldChangeText(const QKeyEvent* event) const {
    if (!insertedText(event).isEmpty())
        return true;
    if (event->matches(QKeySequence::Cut) || event->matches(QKeySequence::Delete) ||
        event->matches(QKeySequence::Backspace) || event->key() == Qt::Key_Backspace ||
        event->key() == Qt::Key_Delete) {
        if (hasSelectedText())
            return true;
        // With nothing selected, a change needs a character on that side of the caret; for
        // example, Backspace at position 0 returns false and does not start editing.
        if (event->key() == Qt::Key_Backspace)
            return cursorPosition() > 0;
        if (event->key() == Qt::Key_Delete)
            return cursorPosition() < text().size();
        return false;
    }
    if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo))
        return isUndoAvailable() || isRedoAvailable();
    return false;
}

void GridEditor::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    host_.editorFocusLeaving(event->reason());
}

// The standard edit menu of a line edit, in the framework's own words so that
// its translations apply. Each command takes the way of its key, so that a
// paste or cut from the menu asks the field first, as typing does.
void GridEditor::contextMenuEvent(QContextMenuEvent* event) {
    auto* menu = new QMenu(this);
    // popup does not wait for the menu to close, so the menu deletes itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const bool selected = hasSelectedText();
    addEditCommand(*menu, "&Undo", QKeySequence::Undo, isUndoAvailable());
    addEditCommand(*menu, "&Redo", QKeySequence::Redo, isRedoAvailable());
    menu->addSeparator();
    addEditCommand(*menu, "Cu&t", QKeySequence::Cut, selected);
    addEditCommand(*menu, "&Copy", QKeySequence::Copy, selected);
    addEditCommand(*menu, "&Paste", QKeySequence::Paste,
                   !QApplication::clipboard()->text().isEmpty());
    addEditCommand(*menu, "Delete", QKeySequence::Delete, selected);
    menu->addSeparator();
    addEditCommand(*menu, "Select All", QKeySequence::SelectAll,
                   !text().isEmpty() && selectedText() != text());
    menu->popup(event->globalPos());
    event->accept();
}

void GridEditor::addEditCommand(QMenu& menu, const char* text, QKeySequence::StandardKey key,
                                bool enabled) {
    // The "QLineEdit" translation context matches the framework's own line-edit menu, so its
    // translations are found.
    QString label = QCoreApplication::translate("QLineEdit", text);
    const bool showKeys = QGuiApplication::styleHints()->showShortcutsInContextMenus() &&
                          !QCoreApplication::testAttribute(Qt::AA_DontShowShortcutsInContextMenus);
    if (showKeys && key != QKeySequence::Delete)
        label += u'\t' + QKeySequence(key).toString(QKeySequence::NativeText);
    QAction* action = menu.addAction(label);
    action->setEnabled(enabled);
    connect(action, &QAction::triggered, this, [this, key] {
        // Replays the standard key's first binding through keyPressEvent, so the field checks the
        // command as it would check the key.
        const QKeyCombination combination = QKeySequence::keyBindings(key).value(0)[0];
        QKeyEvent press(QEvent::KeyPress, combination.key(), combination.keyboardModifiers());
        keyPressEvent(&press);
    });
}

// The grid's cell editor: opening it, and the one way out of a cell, which
// every move, key, click, focus change and data-set notice takes.
#include "controls/grid/GridEditor.h"
#include "controls/grid/TDBGrid.h"
#include "data/dataset/TDataSet.h"
#include "data/dataset/TField.h"

#include <algorithm>

// ---- leaving the cell ----------------------------------------------------

void TDBGrid::leaveCell(CellExit exit, const std::function<void()>& action) {
    if (exit == CellExit::Commit)
        writeEditorText();
    else
        dropEditorText();
    if (action)
        action();
    closeEditor();
}

void TDBGrid::leaveCellChangedUnderEditor() {
    // The data set asks for the editor's text before it settles a row, so
    // any text is in its field already; whatever is left belongs to a cell
    // that is gone and must not be written into the one now current.
    if (editorOpen_ && !editorOnCurrentCell())
        leaveCell(CellExit::Cancel);
}

bool TDBGrid::editorOnCurrentCell() const {
    return std::max(0, currentRow()) == editorRow_ && columnField(col_) == editorField_;
}

// ---- opening and closing -------------------------------------------------

void TDBGrid::setEditorMode(bool open) {
    runAction([&] {
        if (!open)
            leaveCell(CellExit::Commit);
        else if (activeDataSet())
            openEditor();
    });
}

QString TDBGrid::editorText() const {
    return editorOpen_ ? editor_->text() : QString();
}

void TDBGrid::openEditor() {
    if (editorOpen_ || columnCount() == 0)
        return;
    ensureColumnVisible();
    editorOpen_ = true;
    editorRow_ = std::max(0, currentRow()); // the blank row of an empty grid is row 0
    editorField_ = columnField(col_);
    modified_ = false;
    loadEditorText();
    placeEditor();
    editor_->show();
    editor_->setFocus(Qt::OtherFocusReason);
    editor_->selectAll();
}

void TDBGrid::closeEditor() {
    if (!editorOpen_)
        return;
    editorOpen_ = false;
    modified_ = false;
    if (editor_->hasFocus())
        setFocus(Qt::OtherFocusReason);
    editor_->hide();
    viewport()->update();
}

void TDBGrid::placeEditor() {
    const QRect rect = cellRect(std::max(0, editorRow_), col_);
    editor_->setGeometry(rect.isEmpty() ? QRect(-100, -100, 1, 1) : rect);
}

// ---- the editor's text ---------------------------------------------------

void TDBGrid::loadEditorText() {
    const TField* field = activeDataSet() ? columnField(col_) : nullptr;
    const QString text = field ? QString::fromStdString(field->DisplayText()) : QString();
    // Notices repeat the same text often (starting an edit, say); keep the
    // selection and caret the operator has then.
    if (editor_->text() != text)
        editor_->setText(text);
    const bool right = field && field->Alignment() == TAlignment::taRightJustify;
    editor_->setAlignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
}

void TDBGrid::writeEditorText() {
    if (!modified_ || writingEditor_)
        return;
    TField* field = activeDataSet() ? columnField(col_) : nullptr;
    if (!field || !editorOnCurrentCell()) {
        modified_ = false;
        return;
    }
    writingEditor_ = true;
    try {
        if (!link_.Editing())
            link_.Edit();
        field->setAsString(editor_->text().toStdString());
    } catch (...) {
        writingEditor_ = false;
        throw;
    }
    writingEditor_ = false;
    modified_ = false;
}

void TDBGrid::dropEditorText() {
    if (!modified_)
        return;
    modified_ = false;
    if (editorOpen_)
        loadEditorText();
}

bool TDBGrid::editCurrentCell(const QString& text) {
    bool written = false;
    runAction([&] {
        if (!activeDataSet())
            return;
        openEditor();
        if (!editor_->charactersAllowed(text) || !beginEditing())
            return;
        editor_->setText(text);
        modified_ = true;
        leaveCell(CellExit::Commit);
        written = true;
    });
    return written;
}

// ---- what the cell editor asks of the grid -------------------------------

bool TDBGrid::fieldEditable(const TField* field) const {
    return field && field->DataType() != TFieldType::ftBlob && field->CanModify();
}

const TField* TDBGrid::editedField() const {
    return activeDataSet() ? columnField(col_) : nullptr;
}

bool TDBGrid::beginEditing() {
    if (!activeDataSet() || !fieldEditable(columnField(col_)))
        return false;
    return link_.Edit();
}

bool TDBGrid::untouchedNewRow() const {
    const TDataSet* ds = activeDataSet();
    return ds && ds->State() == TDataSetState::dsInsert && !ds->Modified() && !modified_;
}

void TDBGrid::editorTextEdited() {
    modified_ = true;
}

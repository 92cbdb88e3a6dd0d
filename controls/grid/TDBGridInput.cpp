// The operator's keys, clicks and focus changes on the data grid. Every
// action that leaves the current cell goes through leaveCell and the data
// set; an error either raises goes to the default error display and leaves
// the editor as it was.
#include "controls/grid/GridEditor.h"
#include "controls/grid/TDBGrid.h"
#include "data/dataset/TDataSet.h"
#include "data/dataset/TField.h"
#include "shell/MessageBoxes.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <algorithm>

namespace {

// True only for non-empty text in which every character is printable or a space, so the empty text
// of an arrow or function key and the control character of a key such as Backspace never reach
// typeCharacter.
bool isPrintable(const QString& text) {
    return !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.isPrint() || c == QLatin1Char(' ');
    });
}

// Pixels either side of a column border where a press starts a resize.
constexpr int kResizeGrip = 2;

} // namespace

// ---- events --------------------------------------------------------------

bool TDBGrid::event(QEvent* event) {
    // Tab moves between cells and never leaves the grid; Alt+Tab is left alone.
    if (isCellTabKey(event)) {
        // Handling Tab here, before QAbstractScrollArea::event runs, keeps Qt's own Tab handling
        // from moving focus to the next widget; returning true marks the event as consumed.
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    return QAbstractScrollArea::event(event);
}

// Every key handler goes through runAction, as do the click, wheel and title-drag handlers below.
void TDBGrid::keyPressEvent(QKeyEvent* event) {
    runAction([&] { handleKey(event); });
}

void TDBGrid::handleKey(QKeyEvent* event) {
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    const bool alt = mods & Qt::AltModifier;
    const int key = event->key();
    // Enter and Ctrl+Tab are checked before the data set is, so they still work while the grid is
    // closed.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        enterKey();
        return;
    }
    if (ctrl && (key == Qt::Key_Tab || key == Qt::Key_Backtab)) {
        // Tab keeps to the cells; Ctrl+Tab is the keyboard's way out.
        leaveByKeyboard(key == Qt::Key_Tab && !(mods & Qt::ShiftModifier));
        return;
    }
    TDataSet* ds = activeDataSet();
    if (!ds) {
        // Closed: only a typed character still opens the (useless) editor,
        // and Escape closes it again.
        if (key == Qt::Key_Escape)
            leaveCell(CellExit::Cancel);
        else if (!ctrl && !alt && isPrintable(event->text()))
            typeCharacter(event->text());
        return;
    }
    // currentRow can be below zero on an empty grid, and its one blank row counts as row 0.
    const int current = std::max(0, ds->currentRow());
    // bottom is the last row in view, capped at the last row that exists: with top_ 10, 20 rows in
    // view and 25 rows, it is min(30, 25) - 1 = 24; an empty data set with top_ 0 gives min(20, 1)
    // - 1 = 0.
    const int bottom = std::min(top_ + visibleRowCount(), std::max(1, ds->rowCount())) - 1;
    switch (key) {
    case Qt::Key_Up:
        // Ctrl+Up moves by the distance to the top row in view: top_ 10 and current row 14 give
        // moveBy(-4). Plain Up goes through moveUp so that an untouched new row at the end is
        // cancelled rather than left behind.
        ctrl ? moveBy(top_ - current) : moveUp();
        return;
    case Qt::Key_Down:
        ctrl ? moveBy(bottom - current) : moveDown();
        return;
    case Qt::Key_PageUp:
        // PageUp and PageDown move by a whole page of visible rows; with Ctrl they move to the top
        // or bottom row in view instead.
        moveBy(ctrl ? top_ - current : -visibleRowCount());
        return;
    case Qt::Key_PageDown:
        moveBy(ctrl ? bottom - current : visibleRowCount());
        return;
    case Qt::Key_Home:
        // With a single column, goColumn(0) would do nothing, so Home goes to the first record
        // instead; End works the same way.
        ctrl || columnCount() == 1 ? firstRecord() : goColumn(0);
        return;
    case Qt::Key_End:
        ctrl || columnCount() == 1 ? lastRecord() : goColumn(columnCount() - 1);
        return;
    case Qt::Key_Left:
        // goColumn clamps its argument, so Left in column 0 and Right in the last column do
        // nothing.
        goColumn(ctrl ? 0 : col_ - 1);
        return;
    case Qt::Key_Right:
        goColumn(ctrl ? columnCount() - 1 : col_ + 1);
        return;
    // Qt usually reports Shift+Tab as Key_Backtab, which is handled by the next case; this case
    // covers a Tab that still carries Shift.
    case Qt::Key_Tab:
        (mods & Qt::ShiftModifier) ? tabBackward() : tabForward();
        return;
    case Qt::Key_Backtab:
        tabBackward();
        return;
    case Qt::Key_Insert:
        // Shift+Insert and Ctrl+Insert are paste and copy, so they are not taken as insert.
        if (!(mods & (Qt::ShiftModifier | Qt::ControlModifier)))
            insertRow();
        return;
    case Qt::Key_Delete:
        // Delete without Ctrl does nothing in the grid itself.
        if (ctrl)
            deleteRow();
        return;
    case Qt::Key_Escape:
        escape();
        return;
    case Qt::Key_F2:
        openEditor();
        return;
    default:
        break;
    }
    // Any other printable key opens the editor and types into it.
    if (!ctrl && !alt && isPrintable(event->text()))
        typeCharacter(event->text());
}

void TDBGrid::leaveByKeyboard(bool forward) {
    // From the cell editor too: the grid itself is the place to step from.
    setFocus(Qt::OtherFocusReason);
    // true steps to the next widget in the focus chain, false to the previous one.
    focusNextPrevChild(forward);
}

// Returns true when the grid took the key. The navigation keys listed go to handleKey; every other
// key returns false and stays with the editor, so Left, Right, Home and End move within the text.
bool TDBGrid::handleEditorKey(QKeyEvent* event) {
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F2:
        break;
    case Qt::Key_Insert:
        if (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))
            return false; // paste and copy stay in the editor
        break;
    case Qt::Key_Delete:
        if (!ctrl)
            return false; // a text key; Ctrl+Delete deletes the row
        break;
    default:
        return false;
    }
    handleKey(event);
    return true;
}

void TDBGrid::mousePressEvent(QMouseEvent* event) {
    // A click while the editor has focus must not pull focus to the grid.
    if (!hasFocus() && !(editor_->hasFocus()))
        setFocus(Qt::MouseFocusReason);
    int row = 0;
    int column = 0;
    // cellAt fails outside every cell. A row below zero is the title row, and a column below zero
    // is the indicator column.
    if (!cellAt(event->position().toPoint(), row, column))
        return;
    if (row < 0) {
        if (event->button() == Qt::LeftButton && column >= 0)
            startTitleDrag(event->position().toPoint(), column);
        return;
    }
    const bool left = event->button() == Qt::LeftButton;
    // A click in the indicator column selects that row and keeps the current column.
    runAction([&] { clickCell(row, column < 0 ? col_ : column, left); });
}

void TDBGrid::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    switch (drag_) {
    case Drag::Resize:
        // The new width is measured from the column's left edge and is at least 1 pixel.
        dragWidth_ = std::max(1, pos.x() - columnLeft(dragColumn_));
        viewport()->update();
        return;
    case Drag::MoveArmed:
        // The press only becomes a column move once the pointer has gone the platform's drag
        // distance, so a plain click on a title never moves a column.
        if ((pos - dragStart_).manhattanLength() < QApplication::startDragDistance())
            return;
        drag_ = Drag::Move;
        [[fallthrough]];
    case Drag::Move: {
        int row = 0;
        int column = 0;
        // The probe is taken in the title row, and no further left than the indicator's width, so
        // a pointer over the indicator column maps to the first visible column. A pointer past the
        // last column maps to the last column.
        QPoint probe(std::max(pos.x(), indicatorPitch()), 0);
        dragTarget_ = cellAt(probe, row, column) && column >= 0 ? column : columnCount() - 1;
        viewport()->update();
        return;
    }
    case Drag::None:
        break;
    }
    // With no drag in progress, the split cursor shows only within the grip of a column border in
    // the title row, as columnEdgeAt decides.
    const bool onEdge = columnEdgeAt(pos) >= 0;
    if (onEdge)
        viewport()->setCursor(Qt::SplitHCursor);
    else
        viewport()->unsetCursor();
}

void TDBGrid::mouseReleaseEvent(QMouseEvent* event) {
    (void)event;
    // finishTitleDrag also runs when no drag was started; it then only resets the state and
    // repaints.
    runAction([&] { finishTitleDrag(); });
}

void TDBGrid::wheelEvent(QWheelEvent* event) {
    // Wheel deltas add up to whole notches of 120 units: three high-resolution events of 40 give
    // one notch on the third event. A delta of -130 gives -1 notch, because integer division
    // truncates, and keeps -10 for later.
    wheelRemainder_ += event->angleDelta().y();
    const int notches = wheelRemainder_ / 120;
    wheelRemainder_ -= notches * 120;
    if (notches != 0)
        runAction([&] { moveBy(-notches); });
    event->accept();
}

void TDBGrid::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    // The current cell is drawn highlighted only while the grid or its editor has focus, so each
    // focus change repaints.
    viewport()->update();
    announceCurrentCell();
}

void TDBGrid::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
    focusLeaving(event->reason());
}

void TDBGrid::editorFocusLeaving(Qt::FocusReason reason) {
    // When the editor loses focus it goes through the same check as the grid, so moving from the
    // grid to its own editor is not counted as leaving.
    focusLeaving(reason);
}

void TDBGrid::focusLeaving(Qt::FocusReason reason) {
    // Another window taking the activation (a message box, say) is not the
    // operator leaving the grid.
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
        return;
    QWidget* now = QApplication::focusWidget();
    // Focus that moves to the grid itself or to a child such as the editor stays inside the grid.
    if (now == this || isAncestorOf(now))
        return;
    focusLeft();
}

void TDBGrid::focusLeft() {
    try {
        // A new row the operator never touched is cancelled, so leaving the grid does not leave an
        // empty record behind; otherwise any typed text is written.
        if (untouchedNewRow())
            leaveCell(CellExit::Cancel, [this] { activeDataSet()->Cancel(); });
        else
            leaveCell(CellExit::Commit);
    } catch (const std::exception& error) {
        // The operator must be able to correct the text: take the focus back first.
        if (editorOpen_)
            editor_->setFocus(Qt::OtherFocusReason);
        else
            setFocus(Qt::OtherFocusReason);
        showError(error);
    }
}

// ---- moves ---------------------------------------------------------------

void TDBGrid::moveBy(int distance) {
    // Even a distance of 0 leaves the cell, which writes the text and closes the editor.
    TDataSet* ds = activeDataSet();
    if (!ds)
        return;
    leaveCell(CellExit::Commit, [&] {
        if (distance != 0)
            ds->MoveBy(distance);
    });
}

void TDBGrid::moveUp() {
    TDataSet* ds = activeDataSet();
    if (!ds)
        return;
    // On an untouched new row at the end, Up cancels that row and does not move; the cancel takes
    // the place of the move.
    if (untouchedNewRow() && ds->currentRow() == ds->rowCount() - 1) {
        leaveCell(CellExit::Cancel, [ds] { ds->Cancel(); });
        return;
    }
    moveBy(-1);
}

void TDBGrid::moveDown() {
    TDataSet* ds = activeDataSet();
    if (!ds)
        return;
    // Down on an untouched new row at the end does nothing, so repeated presses never add another
    // row. An untouched new row elsewhere is cancelled.
    if (untouchedNewRow()) {
        if (ds->currentRow() == ds->rowCount() - 1)
            return;
        leaveCell(CellExit::Cancel, [ds] { ds->Cancel(); });
        return;
    }
    leaveCell(CellExit::Commit, [ds] {
        // Moving down from the last record starts a new one at the end.
        if (ds->MoveBy(1) == 0 && ds->Eof() && ds->CanModify())
            ds->Append();
    });
}

// Past either end of the row the record moves first, then the column: each
// step leaves the cell, so an editor that the move kept open (on an
// untouched new row) never stays over a column that is no longer current.
void TDBGrid::tabForward() {
    // Example: with 5 columns and col_ 4, Tab calls moveDown and then goColumn(0).
    if (col_ < columnCount() - 1) {
        goColumn(col_ + 1);
        return;
    }
    if (!activeDataSet())
        return;
    moveDown();
    goColumn(0);
}

void TDBGrid::tabBackward() {
    if (col_ > 0) {
        goColumn(col_ - 1);
        return;
    }
    if (!activeDataSet())
        return;
    moveUp();
    goColumn(columnCount() - 1);
}

void TDBGrid::goColumn(int column) {
    // With no columns the clamp range is [0, 0], so the column becomes 0.
    column = std::clamp(column, 0, std::max(0, columnCount() - 1));
    // Staying on the same column does not leave the cell, so an open editor keeps its text.
    if (column == col_)
        return;
    leaveCell(CellExit::Commit, [&] { setCurrentColumn(column); });
}

void TDBGrid::firstRecord() {
    if (TDataSet* ds = activeDataSet())
        leaveCell(CellExit::Commit, [ds] { ds->First(); });
}

void TDBGrid::lastRecord() {
    if (TDataSet* ds = activeDataSet())
        leaveCell(CellExit::Commit, [ds] { ds->Last(); });
}

void TDBGrid::clickCell(int row, int column, bool leftButton) {
    TDataSet* ds = activeDataSet();
    // Only existing rows count, plus the one blank row of an empty grid.
    if (!ds || row >= std::max(1, ds->rowCount()))
        return;
    const int current = std::max(0, ds->currentRow());
    // A left click on the current cell opens the editor. A right click there, or selectCell,
    // changes nothing.
    if (row == current && column == col_) {
        if (leftButton && !editorOpen_)
            openEditor();
        return;
    }
    // The move runs inside leaveCell, so the typed text is written to the old cell first. The move
    // is relative: current row 3 and clicked row 7 give MoveBy(4).
    leaveCell(CellExit::Commit, [&] {
        if (row != current)
            ds->MoveBy(row - current);
        setCurrentColumn(column);
    });
}

void TDBGrid::selectCell(int row, int column) {
    // Passes leftButton false, so selecting a cell never opens the editor.
    runAction([&] { clickCell(row, column, false); });
}

// ---- rows ----------------------------------------------------------------

void TDBGrid::insertRow() {
    TDataSet* ds = activeDataSet();
    if (!ds || !ds->CanModify())
        return;
    leaveCell(CellExit::Commit, [ds] { ds->Insert(); });
}

void TDBGrid::deleteRow() {
    TDataSet* ds = activeDataSet();
    if (!ds || ds->IsEmpty() || !ds->CanModify())
        return;
    // The operator confirms before anything changes. The typed text is then dropped, because its
    // record is being deleted.
    if (!confirmDeleteRecord())
        return;
    leaveCell(CellExit::Cancel, [ds] { ds->Delete(); });
}

void TDBGrid::escape() {
    // First Escape drops the typed text; the next one cancels the row.
    if (editorOpen_ && modified_) {
        leaveCell(CellExit::Cancel);
        return;
    }
    TDataSet* ds = activeDataSet();
    // ds may be null when the grid is closed; the editor still closes, and only a record being
    // edited or inserted is cancelled.
    leaveCell(CellExit::Cancel, [ds] {
        if (ds && (ds->State() == TDataSetState::dsEdit || ds->State() == TDataSetState::dsInsert))
            ds->Cancel();
    });
}

void TDBGrid::enterKey() {
    // Enter commits an open editor and opens a closed one.
    if (editorOpen_)
        leaveCell(CellExit::Commit);
    else
        openEditor();
}

void TDBGrid::typeCharacter(const QString& text) {
    openEditor();
    // The selection makes the typed character replace the whole cell text, even when the editor
    // was already open.
    editor_->selectAll();
    editor_->typeText(text);
}

// ---- column resize and move ----------------------------------------------

int TDBGrid::columnEdgeAt(QPoint pos) const {
    // Borders are found only within the title row's height.
    if (pos.y() < 0 || pos.y() >= rowPitch_)
        return -1;
    for (int c = leftCol_; c < columnCount(); ++c) {
        const int edge = columnLeft(c) + columns_.at(c).width;
        // The right border of column c counts within 2 pixels either side: a border at x 150 is
        // hit from x 148 to 152. The loop stops after the first border past the viewport's width.
        if (std::abs(pos.x() - edge) <= kResizeGrip)
            return c;
        if (edge > viewport()->width())
            break;
    }
    return -1;
}

void TDBGrid::startTitleDrag(QPoint pos, int column) {
    const int edge = columnEdgeAt(pos);
    // A press on a border resizes the column to its left; anywhere else it arms a move of the
    // pressed column.
    if (edge >= 0) {
        drag_ = Drag::Resize;
        dragColumn_ = edge;
        dragWidth_ = columns_.at(edge).width;
    } else {
        drag_ = Drag::MoveArmed;
        dragColumn_ = column;
        dragTarget_ = column;
    }
    dragStart_ = pos;
}

void TDBGrid::finishTitleDrag() {
    const Drag drag = drag_;
    // drag_ is reset first, so a release always ends the drag, whatever follows.
    drag_ = Drag::None;
    viewport()->update();
    if (drag == Drag::Resize) {
        if (columns_.resizeColumn(dragColumn_, dragWidth_, QFontMetrics(font())))
            layoutColumns();
    } else if (drag == Drag::Move && dragTarget_ >= 0 && dragTarget_ != dragColumn_) {
        // The current column travels with the column it was on.
        int newCol = col_;
        // Example: with col_ 2, moving column 0 to 3 gives newCol 1, and moving column 4 to 1
        // gives newCol 3.
        if (col_ == dragColumn_)
            newCol = dragTarget_;
        else if (dragColumn_ < col_ && dragTarget_ >= col_)
            --newCol;
        else if (dragColumn_ > col_ && dragTarget_ <= col_)
            ++newCol;
        // The text is written to the field of the old column before the columns are reordered.
        leaveCell(CellExit::Commit, [&] {
            if (columns_.moveColumn(dragColumn_, dragTarget_))
                layoutColumns();
            setCurrentColumn(newCol);
        });
    }
}

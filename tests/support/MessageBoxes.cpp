/*
 * RecordedBoxes installs itself as the program's message-box hook for its lifetime. It records
 * each request and answers first from the queue, then with the fixed answer, and otherwise with
 * the box's default or escape button. whenBoxShown instead waits for a real modal box, closes it,
 * and only then inspects it.
 */
#include "tests/support/MessageBoxes.h"

#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

namespace testsupport {

RecordedBoxes::RecordedBoxes(std::optional<QMessageBox::StandardButton> answer, Otherwise otherwise)
    : answer_(answer), otherwise_(otherwise) {
    setMessageBoxHook([this](const MessageBoxRequest& box) { return this->answer(box); });
}

RecordedBoxes::~RecordedBoxes() {
    // Clearing the hook lets boxes show for real again after this object ends.
    setMessageBoxHook({});
}

QMessageBox::StandardButton RecordedBoxes::answer(const MessageBoxRequest& box) {
    boxes_.push_back(box);
    if (!answers_.empty()) {
        const auto queued = answers_.front();
        answers_.pop_front();
        return queued;
    }
    if (answer_)
        return *answer_;
    return otherwise_ == Otherwise::EscapeButton ? box.escapeButton : box.defaultButton;
}

void whenBoxShown(std::function<void(QMessageBox&)> look) {
    // The zero-delay timer runs once the box's own exec loop is spinning.
    QTimer::singleShot(0, [look] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr) << "no box shown";
        // The box is closed before `look` runs, so a failed assertion in `look` cannot leave it
        // waiting.
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr) << "the modal window is no message box";
        look(*box);
    });
}

} // namespace testsupport

#pragma once
// Message boxes in tests: answered through the program's seam and recorded,
// or shown for real and closed before anything about them is checked.
#include "shell/MessageBoxes.h"

#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace testsupport {

/// While it lives, every message box is answered instead of shown, and what
/// it asked is kept. Queued answers come first; after them a box gets the
/// fixed answer, or, with none, its own default button or the button Escape
/// would press.
class RecordedBoxes {
public:
    enum class Otherwise { DefaultButton, EscapeButton };
    explicit RecordedBoxes(std::optional<QMessageBox::StandardButton> answer = std::nullopt,
                           Otherwise otherwise = Otherwise::DefaultButton);
    ~RecordedBoxes();
    RecordedBoxes(const RecordedBoxes&) = delete;
    RecordedBoxes& operator=(const RecordedBoxes&) = delete;

    void answerWith(QMessageBox::StandardButton answer) { answer_ = answer; }
    std::deque<QMessageBox::StandardButton>& answers() { return answers_; }
    /// The boxes asked so far, oldest first; a test may clear them.
    std::vector<MessageBoxRequest>& boxes() { return boxes_; }
    const std::vector<MessageBoxRequest>& boxes() const { return boxes_; }

private:
    QMessageBox::StandardButton answer(const MessageBoxRequest& box);

    std::optional<QMessageBox::StandardButton> answer_;
    Otherwise otherwise_;
    std::deque<QMessageBox::StandardButton> answers_;
    std::vector<MessageBoxRequest> boxes_;
};

/// Boxes dismissed as an operator pressing Escape would, unless an answer is
/// queued: a run that is asked to retry or go on gives up.
class DismissedBoxes : public RecordedBoxes {
public:
    DismissedBoxes() : RecordedBoxes(std::nullopt, Otherwise::EscapeButton) {}
};

/// Once the next real message box shows, closes it as Escape does and only
/// then hands it to `look`, so that a failing check never leaves a box
/// waiting for an answer. The box lives until its exec() returns, after
/// `look`. A modal window that is no message box fails the test.
void whenBoxShown(std::function<void(QMessageBox&)> look);

} // namespace testsupport

/*
 * Turns a report page into lines of text for assistive technology, and presents the preview widget
 * as a read-only document that carries that text. pageTextLines collects a page's non-empty text
 * items, groups them into lines by vertical position and orders each line from left to right.
 * exposePageText registers an accessible interface whose name and text come from callbacks
 * supplied by the view. notifyPageTextChanged then announces a new name and a text update, diffing
 * against the text that the interface last announced.
 */
#include "report/forms/PageTextAccessible.h"
#include "report/model/ReportPages.h"

#include <QAccessibleWidget>
#include <QWidget>
#include <algorithm>

namespace report {

// An index out of range, or any std::exception raised while reading the page, gives an empty list,
// so a caller asking about a damaged page never has to catch.
QStringList pageTextLines(const PageSource& pages, int index) {
    if (index < 0 || index >= pages.pageCount())
        return {};
    ReportPage scratch;
    try {
        return pageTextLines(pages, pages.page(index, scratch), index);
    } catch (const std::exception&) {
        return {}; // the preview shows the error; a reader gets no text
    }
}

QStringList pageTextLines(const PageSource& pages, const ReportPage& page, int index) {
    std::vector<const PageItem*> texts;
    for (const PageItem& item : page.items)
        if (item.isText() && !item.text.isEmpty())
            texts.push_back(&item);
    // The sort is stable, so items with equal tops keep their page order, and each line's first
    // item is its topmost.
    std::stable_sort(texts.begin(), texts.end(), [](const PageItem* a, const PageItem* b) {
        return a->rect.top() < b->rect.top();
    });
    // A text whose middle lies within the first text of a line belongs to it.
    std::vector<std::vector<const PageItem*>> lines;
    for (const PageItem* item : texts) {
        // Suppose the first item spans y 10 to 20. An item at top 12, height 10, has its centre at
        // 17, which is not past 20, so it joins that line. An item at top 40 starts a new line.
        if (lines.empty() || item->rect.center().y() > lines.back().front()->rect.bottom())
            lines.emplace_back();
        lines.back().push_back(item);
    }
    QStringList result;
    for (auto& line : lines) {
        // Within a line only the left edge decides the order; the stable sort keeps equal lefts in
        // their top-down order.
        std::stable_sort(line.begin(), line.end(), [](const PageItem* a, const PageItem* b) {
            return a->rect.left() < b->rect.left();
        });
        QStringList parts;
        // Each part is asked of the source together with the page index, instead of being taken
        // from item.text.
        for (const PageItem* item : line)
            parts << pages.itemText(*item, index);
        result << parts.join(QLatin1Char('\t'));
    }
    return result;
}

namespace {

/// A read-only text: no caret, no selection, no geometry per character.
class PageTextAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    // Both callbacks run on every query, so the name and text follow the view without registering
    // again.
    PageTextAccessible(QWidget* view, std::function<int()> pageNumber,
                       std::function<QString()> text)
        : QAccessibleWidget(view, QAccessible::Document), pageNumber_(std::move(pageNumber)),
          text_(std::move(text)) {}

    // Handing out the text interface is what lets assistive technology ask for the page's
    // characters at all.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return QStringLiteral("Page %1").arg(pageNumber_());
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        s.multiLine = true;
        return s;
    }

    // Each call evaluates the text callback again; the Qt accessibility interface passes endOffset
    // as exclusive, hence the length endOffset - startOffset.
    QString text(int startOffset, int endOffset) const override {
        return text_().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(text_().size()); }
    // There is never a selection: the count is 0 and the offsets are reported as an empty range at
    // 0.
    void selection(int, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    // There are no attributes; an empty run at the asked offset says so.
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = offset;
        return {};
    }

    /// The text last announced, to tell what changed.
    QString announced;

private:
    std::function<int()> pageNumber_;
    std::function<QString()> text_;
};

} // namespace

void exposePageText(QWidget* view, std::function<int()> pageNumber, std::function<QString()> text) {
    // Registered for the widget, so it is the one Qt hands out for it, and
    // dropped by Qt with the widget.
    QAccessible::registerAccessibleInterface(
        new PageTextAccessible(view, std::move(pageNumber), std::move(text)));
}

void notifyPageTextChanged(QWidget* view) {
    // When no assistive technology is listening, the text callback is not evaluated at all.
    if (!QAccessible::isActive())
        return;
    // A view that was never passed to exposePageText has another interface, so the cast fails and
    // nothing is announced.
    auto* page = dynamic_cast<PageTextAccessible*>(QAccessible::queryAccessibleInterface(view));
    if (!page)
        return;
    QAccessibleEvent renamed(view, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&renamed);
    const QString now = page->text(0, page->characterCount());
    // The whole previously announced text, from offset 0, is replaced by the new text.
    QAccessibleTextUpdateEvent updated(view, 0, page->announced, now);
    // It is stored before sending, so the next change is diffed against this text.
    page->announced = now;
    QAccessible::updateAccessibility(&updated);
}

} // namespace report

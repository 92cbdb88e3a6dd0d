/*
 * Paints one page of a shared PageSource, scaled to a zoom, and caches the page's items and
 * accessible text between paints. showPage reads a page only when its index differs from the one
 * last read. It then resizes the widget to the zoomed sheet plus margins, repaints and notifies
 * assistive technology. A read failure is held back until all of that is done, and then rethrown.
 */
#include "report/forms/PageView.h"
#include "report/forms/PageTextAccessible.h"

#include <QPainter>

namespace report {

PageView::PageView(std::shared_ptr<const PageSource> pages, QWidget* parent)
    : QWidget(parent), m_pages(std::move(pages)) {
    // The text callback returns the cached m_text, so a screen reader's questions never read the
    // source.
    exposePageText(
        this, [this] { return m_index + 1; }, [this] { return m_text; });
}

void PageView::setPages(std::shared_ptr<const PageSource> pages) {
    m_pages = std::move(pages);
    m_readIndex.reset();
}

void PageView::showPage(int index, int zoom) {
    std::exception_ptr failure;
    if (m_readIndex != index) {
        try {
            read(index);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // This is pixels per millimetre at the zoom. At 96 dpi and 100 %, 96 / 25.4 ≈ 3.78, so a 210
    // mm sheet becomes int(793.7) = 793 px.
    const double px = logicalDpiX() / 25.4 * zoom / 100.0;
    const QSizeF paper = m_pages->paper();
    m_sheet = QSize(int(paper.width() * px), int(paper.height() * px));
    setFixedSize(m_sheet + QSize(2 * kMargin, 2 * kMargin));
    update();
    notifyPageTextChanged(this);
    // The rethrow comes last, so the caller's error arrives with the view already sized and blank.
    if (failure)
        std::rethrow_exception(failure);
}

void PageView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Dark));
    const QRect sheet(QPoint(kMargin, kMargin), m_sheet);
    painter.fillRect(sheet.translated(3, 3), Qt::black);
    painter.fillRect(sheet, Qt::white);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(Qt::black);
    m_pages->paint(m_page, m_index, painter, sheet);
}

void PageView::read(int index) {
    // Marked read before reading: a page that cannot be read is blank until
    // another is turned to, not read again on every zoom.
    m_index = index;
    m_readIndex = index;
    m_page = ReportPage();
    m_text.clear();
    if (index < 0 || index >= m_pages->pageCount())
        return;
    m_page = m_pages->page(index);
    m_text = pageTextLines(*m_pages, m_page, index).join(QLatin1Char('\n'));
}

} // namespace report

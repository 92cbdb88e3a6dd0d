#pragma once
// The preview's page: one page of a report at a zoom, on a white sheet.
#include "report/model/ReportPages.h"

#include <QWidget>
#include <memory>
#include <optional>

namespace report {

/// Paints one page of its pages at a zoom on a white sheet, and offers the
/// page's text to assistive technology. The page is read once when it is
/// turned to, not on every paint or screen-reader question.
///
/// The view shares ownership of the pages it is given: they stay alive as
/// long as it shows them, whatever its owner does with its own pointer.
class PageView : public QWidget {
public:
    explicit PageView(std::shared_ptr<const PageSource> pages, QWidget* parent = nullptr);

    /// Shows `pages` from now on. The page is read afresh at the next
    /// showPage(), also when `pages` is the source shown already: a source
    /// at the same address may hold another document.
    void setPages(std::shared_ptr<const PageSource> pages);
    /// Shows page `index` (from 0). A page that cannot be read shows blank,
    /// and its error goes to the command that turned to it.
    void showPage(int index, int zoom);

    /// Room around the sheet, in pixels.
    static constexpr int kMargin = 10;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void read(int index);

    std::shared_ptr<const PageSource> m_pages;
    std::optional<int> m_readIndex; ///< the page read from m_pages; none after setPages
    int m_index = 0;
    ReportPage m_page;
    QString m_text;
    QSize m_sheet;
};

} // namespace report

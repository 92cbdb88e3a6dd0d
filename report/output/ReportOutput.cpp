/*
 * Paints a PageSource's pages onto a QPdfWriter or a QPrinter, and builds the lists of page
 * numbers that printing takes. writePdf and printPages each open one QPainter on the device, start
 * a new page before every page but the first, and hand each page to PageSource::paint, scaled into
 * the device's whole page. A failure to begin or end painting becomes an exception. Page lists are
 * numbered from 1 and clamped to the report's page count.
 */
#include "report/output/ReportOutput.h"
#include "report/model/ReportErrors.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

namespace report {

namespace {

QPageSize pageSizeOf(const PageSource& pages) {
    // ExactMatch keeps the paper's own millimetre size instead of snapping it to a nearby standard
    // size, so pages fill the rectangle they were laid out for.
    return QPageSize(pages.paper(), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

QPageLayout::Orientation orientationOf(const PageSource& pages) {
    // Square paper counts as portrait.
    return pages.paper().width() > pages.paper().height() ? QPageLayout::Landscape
                                                          : QPageLayout::Portrait;
}

QString printFailure(const QPrinter& printer) {
    // Native format without a file name means the job was going to a print queue, so the printer
    // is named; otherwise the output file is.
    if (printer.outputFormat() == QPrinter::NativeFormat && printer.outputFileName().isEmpty())
        return QStringLiteral("Printing on \"%1\" could not be started. Nothing was printed")
            .arg(printer.printerName());
    return QStringLiteral("Cannot create file \"%1\". The printer output cannot be written")
        .arg(QFileInfo(printer.outputFileName()).absoluteFilePath());
}

} // namespace

void writePdf(const PageSource& pages, const QString& fileName, const QString& title) {
    QPdfWriter writer(fileName);
    writer.setPageSize(pageSizeOf(pages));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(600);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("ZEMT report engine"));
    QPainter painter;
    if (!painter.begin(&writer))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2")
                              .arg(QFileInfo(fileName).absoluteFilePath(),
                                   QStringLiteral("The file cannot be written"))
                              .toStdString());
    // With zero margins this rectangle is the whole sheet in device pixels; at 600 dpi an A4 page
    // is about 4960 pixels wide.
    const QRectF target(0, 0, writer.width(), writer.height());
    for (int i = 0; i < pages.pageCount(); ++i) {
        if (i > 0)
            writer.newPage();
        pages.paint(i, painter, target);
    }
    // end() finishes the file, so a failure here is reported as an unwritable file, like a failure
    // to begin.
    if (!painter.end())
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2")
                              .arg(QFileInfo(fileName).absoluteFilePath(),
                                   QStringLiteral("The file cannot be written"))
                              .toStdString());
}

std::vector<int> allPages(const PageSource& pages) {
    // A report with no pages gives an empty list, since the span 1..0 holds nothing.
    return pageSpan(pages, 1, pages.pageCount());
}

std::vector<int> pageSpan(const PageSource& pages, int first, int last) {
    std::vector<int> out;
    // For example, first 0 and last 9999 on 12 pages give 1..12; first greater than last gives
    // nothing.
    for (int p = std::max(1, first); p <= std::min(last, pages.pageCount()); ++p)
        out.push_back(p);
    return out;
}

std::vector<int> parsePageSelection(const QString& text, int pageCount) {
    std::vector<int> out;
    // Parts are kept in the order typed and duplicates stay: "5,5" prints page 5 twice. With 9
    // pages, "2-4, 7-,x" gives 2,3,4,7,8,9 and skips "x".
    for (const QString& part : text.split(u',', Qt::SkipEmptyParts)) {
        const QStringList ends = part.split(u'-');
        bool ok1 = false, ok2 = false;
        int from = ends.value(0).trimmed().toInt(&ok1);
        int to = from;
        ok2 = ok1;
        if (ends.size() == 2) {
            // "3-" runs to the last page, "-3" from the first
            from = ends[0].trimmed().isEmpty() ? 1 : ends[0].trimmed().toInt(&ok1);
            to = ends[1].trimmed().isEmpty() ? pageCount : ends[1].trimmed().toInt(&ok2);
            // An empty start was replaced by 1 without parsing, and ok1 still holds the failed
            // parse of the empty text, so it is set again here.
            ok1 = ok1 || ends[0].trimmed().isEmpty();
        } else if (ends.size() > 2) {
            // Something like "1-2-3" is dropped whole.
            continue;
        }
        if (!ok1 || !ok2)
            continue;
        // A reversed range such as "4-2" adds no pages.
        for (int p = std::max(1, from); p <= std::min(to, pageCount); ++p)
            out.push_back(p);
    }
    return out;
}

void printPages(const PageSource& pages, QPrinter& printer, const std::vector<int>& pageNumbers,
                int copies, bool collate) {
    printer.setFullPage(true);
    printer.setPageSize(pageSizeOf(pages));
    printer.setPageOrientation(orientationOf(pages));
    // The copy count goes to the printer either way; when the driver makes the copies itself, the
    // loops below run once per page.
    printer.setCopyCount(std::max(1, copies));
    printer.setCollateCopies(collate);
    // A driver that makes the copies itself gets one set; otherwise they are
    // printed here, one after another.
    const int ownCopies = printer.supportsMultipleCopies() ? 1 : std::max(1, copies);
    QPainter painter;
    if (!painter.begin(&printer))
        throw EReportError(printFailure(printer).toStdString());
    // setFullPage(true) makes this the whole paper, with the painter's origin at its corner.
    const QRectF target = printer.pageLayout().fullRectPixels(printer.resolution());
    // newPage comes before every sheet but the first; calling it first as well would leave a blank
    // leading page.
    bool firstSheet = true;
    auto sheet = [&](int number) {
        if (!firstSheet)
            printer.newPage();
        firstSheet = false;
        // Page numbers start at 1, while paint takes an index from 0.
        pages.paint(number - 1, painter, QRectF(0, 0, target.width(), target.height()));
    };
    // With two copies of pages {1,2}, collated output is 1,2,1,2 and uncollated output is 1,1,2,2.
    if (collate) {
        for (int c = 0; c < ownCopies; ++c)
            for (int p : pageNumbers)
                sheet(p);
    } else {
        for (int p : pageNumbers)
            for (int c = 0; c < ownCopies; ++c)
                sheet(p);
    }
    if (!painter.end())
        throw EReportError(printFailure(printer).toStdString());
}

} // namespace report

// report_screenshots <docs folder>: runs the shipped report over the demo
// catalog and writes the first page (report-page1.png), the first two pages
// side by side (report-pages.png) and the preview window
// (report-preview.png), headless, in the formats of a Russian workstation.
#include "data/module/Unit3.h"
#include "data/values/FormatSettings.h"
#include "report/forms/ReportPreviewForm.h"
#include "report/output/ReportLock.h"
#include "report/output/ReportSystem.h"
#include "tests/support/Catalogs.h"
#include "ui/main/Form2Reports.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char** argv) {
    // Takes exactly one argument, the output folder; anything else exits with code 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: report_screenshots <folder>\n");
        return 2;
    }
    // Set before QApplication is built, because the platform is chosen at construction; no display
    // is then needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir temp;
    // The lock lives in the temp folder, so this run does not contend with report runs on the
    // machine.
    TReportLock::setDefaultPath(temp.filePath(QStringLiteral("report.lock")));
    QApplication app(argc, argv);
    const QDir out(QString::fromLocal8Bit(argv[1]));

    // Comma decimals and day.month.year dates are set before the report runs, so every page shows
    // them.
    FormatSettings().DecimalSeparator = ',';
    FormatSettings().ShortDateFormat = "%d.%m.%Y";
    const std::string catalog = testsupport::makeTempSqliteCatalog(true);
    TDataModule3 module;
    module.ADOConnection1->setConnectionString(testsupport::sqliteConnectionString(catalog));
    TForm2ReportComponents reports;
    reports.ReportProject1.onSystemCreated = [&](TReportSystem& s) {
        s.ShowSetupDialog = false;
        // Output goes to a file in the temp folder, so no dialog or printer is involved; the pages
        // themselves come from onPagesGenerated.
        s.ReportDest = TReportDest::rdFile;
        s.OutputFileName = temp.filePath(QStringLiteral("demo.rsf"));
    };
    report::ReportPages pages;
    reports.ReportProject1.onPagesGenerated = [&pages](const report::PageSource& p) {
        pages = report::readAllPages(p);
    };
    reports.runReport(nullptr);

    const double dpi = 110;
    // paperSize is treated as millimetres: 210 mm at 110 dpi is 210 / 25.4 * 110 ≈ 909 pixels,
    // truncated.
    QImage page(int(pages.paperSize.width() / 25.4 * dpi),
                int(pages.paperSize.height() / 25.4 * dpi), QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        pages.paint(0, painter, QRectF(QPointF(0, 0), page.size()));
    }
    page.save(out.filePath(QStringLiteral("report-page1.png")));

    const int gap = 24;
    // Leaves a gap on both sides and between the sheets: two 909-pixel sheets give 2 * 909 + 72 =
    // 1890 pixels of width.
    QImage two(2 * page.width() + 3 * gap, page.height() + 2 * gap, QImage::Format_RGB32);
    two.fill(QColor(0x80, 0x80, 0x80));
    {
        QPainter painter(&two);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        // A one-page report leaves the second slot grey.
        for (int i = 0; i < std::min(2, pages.pageCount()); ++i) {
            const QRectF sheet(gap + i * (page.width() + gap), gap, page.width(), page.height());
            painter.fillRect(sheet, Qt::white);
            pages.paint(i, painter, sheet);
        }
    }
    two.save(out.filePath(QStringLiteral("report-pages.png")));

    TReportSystem system;
    system.ReportTitle = reports.ReportProject1.project().settings.title;
    TReportPreviewForm preview(system, pages);
    preview.show();
    // Lets the shown window lay itself out and paint before grab captures it.
    QApplication::processEvents();
    preview.grab().save(out.filePath(QStringLiteral("report-preview.png")));
    std::printf("%d pages\n", pages.pageCount());
    return 0;
}

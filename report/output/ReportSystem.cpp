/*
 * Supplies dialog captions and file names for the output formats, the list of installed printers,
 * and TReportSystem's printer handling. The printer list comes from Qt unless a provider function
 * has been set. TReportSystem selects the first listed printer when it is built, which is the
 * default one when Qt names it. It creates its QPrinter only on the first call to printer().
 * printerToPrintOn checks before each print that the chosen queue still exists and accepts jobs,
 * and that the QPrinter really switched to it.
 */
#include "report/output/ReportSystem.h"
#include "report/model/ReportErrors.h"
#include "report/output/ReportSpooler.h"

#include <QPrinterInfo>

namespace {

// A function-local static: one provider for the whole program, empty until a test sets one.
std::function<QList<TReportPrinter>()>& printersProvider() {
    static std::function<QList<TReportPrinter>()> provider;
    return provider;
}

} // namespace

QString reportFileFormatCaption(TReportFileFormat format) {
    switch (format) {
    case TReportFileFormat::ffRSF:
        return QStringLiteral("Report Snapshot File (RSF)");
    case TReportFileFormat::ffPRN:
        return QStringLiteral("Native Printer Output (PRN)");
    case TReportFileFormat::ffPDF:
        return QStringLiteral("Portable Document Format (PDF)");
    }
    // Reached only for a value outside the enumerators.
    return {};
}

QString reportOutputFileName(const QString& typed, TReportFileFormat format) {
    QString name = typed.trimmed();
    // "report" with PDF becomes "report.pdf"; "a.v2" is kept as typed, and an empty name stays
    // empty.
    if (name.isEmpty() || name.contains(u'.'))
        return name;
    switch (format) {
    case TReportFileFormat::ffRSF:
        return name + QStringLiteral(".rsf");
    case TReportFileFormat::ffPRN:
        return name + QStringLiteral(".prn");
    case TReportFileFormat::ffPDF:
        return name + QStringLiteral(".pdf");
    }
    return name;
}

QList<TReportPrinter> installedReportPrinters() {
    if (printersProvider())
        return printersProvider()();
    QList<TReportPrinter> out;
    const QString defaultName = QPrinterInfo::defaultPrinterName();
    for (const QPrinterInfo& info : QPrinterInfo::availablePrinters()) {
        TReportPrinter p{info.printerName(), info.location()};
        // The default printer is moved to the front; the others keep Qt's order.
        if (info.printerName() == defaultName)
            out.prepend(p);
        else
            out.append(p);
    }
    return out;
}

void setReportPrintersProvider(std::function<QList<TReportPrinter>()> provider) {
    printersProvider() = std::move(provider);
}

QString reportPrinterLabel(const std::optional<TReportPrinter>& printer) {
    if (!printer)
        return QStringLiteral("No printers installed!");
    if (printer->port.isEmpty())
        return printer->device;
    return QStringLiteral("%1 on %2").arg(printer->device, printer->port);
}

TReportSystem::TReportSystem() {
    const QList<TReportPrinter> printers = installedReportPrinters();
    if (!printers.isEmpty())
        SelectedPrinter = printers.front();
    // ReportDest is copied from DefaultDest once, here; changing DefaultDest later leaves it as it
    // is.
    ReportDest = DefaultDest;
}

TReportSystem::~TReportSystem() = default;

QPrinter& TReportSystem::printer() {
    if (!m_printer) {
        // The name is set only here, at creation; a later change of SelectedPrinter is applied by
        // printerToPrintOn.
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        if (SelectedPrinter)
            m_printer->setPrinterName(SelectedPrinter->device);
    }
    return *m_printer;
}

QPrinter& TReportSystem::printerToPrintOn() {
    const QString name = SelectedPrinter ? SelectedPrinter->device : QString();
    const auto unavailable = [&name] {
        return EReportError(QStringLiteral("Printer \"%1\" is not available. Nothing was printed")
                                .arg(name)
                                .toStdString());
    };
    // The name is empty when no printer was selected, and printerInfo is null once the queue has
    // gone.
    if (name.isEmpty() || QPrinterInfo::printerInfo(name).isNull())
        throw unavailable();
    report::checkPrinterAcceptsJobs(name);
    QPrinter& p = printer();
    // A QPrinter keeps its former printer when the name it is given is unknown.
    if (p.printerName() != name)
        p.setPrinterName(name);
    // Checked after setting the name, because an unknown name leaves the former printer in place;
    // a format other than native would write a file instead of printing.
    if (p.printerName() != name || p.outputFormat() != QPrinter::NativeFormat)
        throw unavailable();
    p.setDocName(ReportTitle);
    return p;
}

QString TReportSystem::statusText(int page) const {
    QString text = StatusFormat;
    // Every "%p" is replaced: "Generating page %p" for page 3 gives "Generating page 3". The work
    // is done on a copy because replace changes its string and this method is const.
    return text.replace(QStringLiteral("%p"), QString::number(page));
}

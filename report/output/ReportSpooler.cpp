#include "report/output/ReportSpooler.h"
#include "report/model/ReportErrors.h"
#include "report/output/ReportOutput.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <cups/cups.h>
#include <cups/ppd.h>
#include <memory>
#include <unistd.h>

namespace report {

namespace {

// The driver's filters as the spooler runs them; part of the spooler package.
const char* const kFilterProgram = "/usr/sbin/cupsfilter";

[[noreturn]] void unavailable(const QString& printer, const QString& why) {
    throw EReportError(
        QStringLiteral("Printer \"%1\" %2. Nothing was printed").arg(printer, why).toStdString());
}

[[noreturn]] void cannotWrite(const QString& fileName, const QString& why) {
    throw EFOpenError(QStringLiteral("Cannot create file \"%1\". %2")
                          .arg(QFileInfo(fileName).absoluteFilePath(), why)
                          .toStdString());
}

/// A copy of the queue's driver description, removed again afterwards; empty
/// when the queue has none.
class QueueDriver {
public:
    explicit QueueDriver(const QString& printer) {
        // Deprecated for drivers to come, but the file is what the driver's
        // filters need to run outside a job.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        const char* file = cupsGetPPD(printer.toLocal8Bit().constData());
#pragma GCC diagnostic pop
        if (file)
            m_file = QString::fromLocal8Bit(file);
    }
    ~QueueDriver() {
        if (!m_file.isEmpty())
            ::unlink(m_file.toLocal8Bit().constData());
    }
    QueueDriver(const QueueDriver&) = delete;
    QueueDriver& operator=(const QueueDriver&) = delete;
    const QString& file() const {
        return m_file;
    }

private:
    QString m_file;
};

} // namespace

void checkPrinterAcceptsJobs(const QString& printer) {
    cups_dest_t* dest =
        cupsGetNamedDest(CUPS_HTTP_DEFAULT, printer.toLocal8Bit().constData(), nullptr);
    if (!dest)
        unavailable(printer, QStringLiteral("is not available"));
    const char* accepting =
        cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
    const bool refuses = accepting && QByteArray(accepting) == "false";
    cupsFreeDests(1, dest);
    if (refuses)
        unavailable(printer, QStringLiteral("does not accept jobs"));
}

void writePrinterOutput(const PageSource& pages, const QString& printer, const QString& fileName,
                        const QString& title) {
    checkPrinterAcceptsJobs(printer);
    QTemporaryDir work;
    if (!work.isValid())
        cannotWrite(fileName, work.errorString());
    const QString pdf = work.filePath(QStringLiteral("pages.pdf"));
    writePdf(pages, pdf, title);
    const QueueDriver driver(printer);
    if (driver.file().isEmpty()) {
        QFile::remove(fileName);
        if (!QFile::copy(pdf, fileName))
            cannotWrite(fileName, QStringLiteral("The file cannot be written"));
        return;
    }
    runPrinterFilter(printer, QString::fromLatin1(kFilterProgram),
                     {QStringLiteral("-p"), driver.file(), QStringLiteral("-m"),
                      QStringLiteral("printer/foo"), QStringLiteral("-e"), QStringLiteral("-t"),
                      title, pdf},
                     fileName);
    if (QFileInfo(fileName).size() == 0)
        cannotWrite(fileName, QStringLiteral("The file cannot be written"));
}

void runPrinterFilter(const QString& printer, const QString& program, const QStringList& arguments,
                      const QString& fileName, std::chrono::milliseconds timeLimit) {
    QProcess filter;
    filter.setStandardOutputFile(fileName);
    filter.setStandardErrorFile(QProcess::nullDevice());
    // A group of its own: the driver's filters run as its children, and
    // stopping it must stop them too.
    filter.setChildProcessModifier([] { ::setpgid(0, 0); });
    filter.start(program, arguments);
    // Starting is no part of rendering: a short limit must not be used up by
    // a busy machine's slow start.
    const auto startLimit =
        std::max<std::chrono::milliseconds>(timeLimit, std::chrono::seconds(30));
    if (!filter.waitForStarted(int(startLimit.count()))) {
        QFile::remove(fileName);
        unavailable(printer,
                    QStringLiteral("has no driver program (%1)").arg(filter.errorString()));
    }
    if (!filter.waitForFinished(int(timeLimit.count()))) {
        ::kill(-pid_t(filter.processId()), SIGKILL);
        filter.waitForFinished(5000);
        QFile::remove(fileName);
        unavailable(printer, QStringLiteral("took longer than %1 s to render the pages")
                                 .arg(double(timeLimit.count()) / 1000.0));
    }
    if (filter.exitStatus() != QProcess::NormalExit || filter.exitCode() != 0) {
        QFile::remove(fileName);
        unavailable(printer, QStringLiteral("could not render the pages"));
    }
}

} // namespace report

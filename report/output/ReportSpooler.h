#pragma once
// What printing needs of the print spooler beyond Qt: whether a queue still
// takes jobs, and the printer's own output of the pages written to a file,
// as its driver renders them.
#include "report/model/ReportPages.h"

#include <QString>
#include <QStringList>
#include <chrono>

namespace report {

/// Throws EReportError unless the spooler has a queue `printer` that
/// accepts jobs now.
void checkPrinterAcceptsJobs(const QString& printer);

/// Writes the pages to `fileName` in the language of `printer`, through its
/// driver: the data the spooler would send to the device. A queue without a
/// driver passes documents on unchanged, so its output is the PDF itself.
/// Throws EReportError or EFOpenError on failure.
void writePrinterOutput(const PageSource& pages, const QString& printer, const QString& fileName,
                        const QString& title);

/// How long a driver may take to render the pages: hundreds of pages take
/// well under a minute; a driver still busy after this has hung.
inline constexpr std::chrono::milliseconds kPrinterFilterTimeLimit = std::chrono::minutes(5);

/// Runs a driver's filter `program` with `arguments`, its output into
/// `fileName`, for at most `timeLimit`. One that cannot start, fails or takes
/// longer (it is then stopped, with the programs it started) is an
/// EReportError naming `printer`, and leaves no file behind.
void runPrinterFilter(const QString& printer, const QString& program, const QStringList& arguments,
                      const QString& fileName,
                      std::chrono::milliseconds timeLimit = kPrinterFilterTimeLimit);

} // namespace report

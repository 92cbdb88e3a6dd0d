#pragma once
// What the PDF command-line tools read from a file a test had the program
// write: its text and its page count.
#include <QString>
#include <QStringList>

namespace testsupport {

/// What a command-line tool prints. A tool that cannot start, crashes or
/// exits with an error fails the calling test, saying so, and gives "":
/// never read as an empty document.
QString toolOutput(const QString& program, const QStringList& arguments);

/// The text of a PDF file, laid out as on its pages.
QString pdfText(const QString& file);

/// The text of each page of a PDF file, in reading order, trimmed.
QStringList pdfPageTexts(const QString& file);

/// The page count of a PDF file; -1 when the tool gives none.
int pdfPages(const QString& file);

} // namespace testsupport

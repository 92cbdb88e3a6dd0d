/*
 * Reads back PDF files through the pdftotext and pdfinfo command-line tools. Every helper goes
 * through toolOutput, which turns a failed run into a test failure and an empty result.
 */
#include "tests/support/PdfTools.h"

#include <QProcess>
#include <gtest/gtest.h>
#include <string>

namespace testsupport {

QString toolOutput(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.start(program, arguments);
    // Waits up to one minute. On failure it reports the command, then either the exit code or Qt's
    // error text, then standard error.
    const bool finished = p.waitForFinished(60000);
    if (!finished || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " " << arguments.join(u' ').toStdString() << ": "
                      << (finished && p.exitStatus() == QProcess::NormalExit
                              ? "exit code " + std::to_string(p.exitCode())
                              : p.errorString().toStdString())
                      << " " << p.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString pdfText(const QString& file) {
    return toolOutput(QStringLiteral("pdftotext"),
                      {QStringLiteral("-layout"), file, QStringLiteral("-")});
}

QStringList pdfPageTexts(const QString& file) {
    // Pages are split on form feeds, so "a\fb\f" gives "a", "b" and "", and the empty last piece
    // is removed.
    QStringList pages =
        toolOutput(QStringLiteral("pdftotext"), {file, QStringLiteral("-")}).split(u'\f');
    pages.removeLast(); // pdftotext ends every page with a form feed
    for (QString& page : pages)
        page = page.trimmed();
    return pages;
}

int pdfPages(const QString& file) {
    // Scans for the "Pages:" line; mid(6) skips that label before the number is parsed.
    for (const QString& line : toolOutput(QStringLiteral("pdfinfo"), {file}).split(u'\n'))
        if (line.startsWith(QStringLiteral("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

} // namespace testsupport

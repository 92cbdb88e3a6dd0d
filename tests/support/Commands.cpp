/*
 * Runs helper programs from an argument list, never through a shell line, and waits up to five
 * minutes for each. tryCommand reports whether the program started, its exit code and its standard
 * error. runCommand turns any failure into std::runtime_error, with a readable command line.
 */
#include "tests/support/Commands.h"

#include <QProcess>
#include <QStringList>

#include <stdexcept>

namespace testsupport {

namespace {

// Long enough for a database server to stop and start again under load.
constexpr int kLongestRunMs = 5 * 60 * 1000;

QStringList toQt(const std::vector<std::string>& arguments) {
    QStringList list;
    for (const std::string& argument : arguments)
        list << QString::fromStdString(argument);
    return list;
}

// For messages only: the arguments are joined with single spaces and no quoting.
std::string commandLine(const std::string& program, const std::vector<std::string>& arguments) {
    std::string line = program;
    for (const std::string& argument : arguments)
        line += " " + argument;
    return line;
}

} // namespace

CommandResult tryCommand(const std::string& program, const std::vector<std::string>& arguments) {
    QProcess process;
    // Standard output is discarded; only standard error is kept, to explain a failure.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(QString::fromStdString(program), toQt(arguments));
    CommandResult result;
    if (!process.waitForStarted()) {
        result.errorText = process.errorString().toStdString();
        return result;
    }
    result.started = true;
    // A program that runs too long is killed and waited for. The note about the timeout comes
    // before whatever it wrote to standard error.
    if (!process.waitForFinished(kLongestRunMs)) {
        process.kill();
        process.waitForFinished();
        result.errorText = "did not finish and was killed; ";
    }
    result.errorText += process.readAllStandardError().toStdString();
    // After a crash or a kill, exitCode stays -1, so succeeded() is false.
    if (process.exitStatus() == QProcess::NormalExit)
        result.exitCode = process.exitCode();
    return result;
}

void runCommand(const std::string& program, const std::vector<std::string>& arguments) {
    const CommandResult result = tryCommand(program, arguments);
    if (result.succeeded())
        return;
    std::string message = commandLine(program, arguments);
    message +=
        result.started ? " ended with status " + std::to_string(result.exitCode) : " did not start";
    if (!result.errorText.empty())
        message += ": " + result.errorText;
    throw std::runtime_error(message);
}

} // namespace testsupport

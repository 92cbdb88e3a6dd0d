#pragma once
// Programs a test runs beside the one under test (database scripts, server
// control, file attributes): an argument list, never a shell line.
#include <string>
#include <vector>

namespace testsupport {

struct CommandResult {
    bool started = false;
    int exitCode = -1;
    std::string errorText; ///< what the program wrote to its standard error
    bool succeeded() const { return started && exitCode == 0; }
};

/// Runs the program with its arguments and waits for it to end; its standard
/// output is thrown away. A program that runs past a few minutes is killed.
CommandResult tryCommand(const std::string& program, const std::vector<std::string>& arguments);

/// Same, but a program that cannot start or ends unsuccessfully throws
/// std::runtime_error with its command line, exit status and standard error.
void runCommand(const std::string& program, const std::vector<std::string>& arguments);

} // namespace testsupport

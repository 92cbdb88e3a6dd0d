/*
 * Starts the tools/pg-relay Python script as a child process that forwards connections to a
 * PostgreSQL socket with a delay. The constructor forks and execs it, then reads a "ready <port>"
 * line from its standard output to learn the port. counts and reset send one-line requests over a
 * Unix control socket that is unique to each relay. The destructor terminates the child, reaps it
 * and removes the control socket file.
 */
#include "tests/support/PgRelay.h"

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace testsupport {

namespace {

// Splits on whitespace and returns the first match, or "" when the key is missing.
std::string conninfoValue(const std::string& conninfo, const std::string& key) {
    std::istringstream words(conninfo);
    std::string word;
    while (words >> word)
        if (word.rfind(key + "=", 0) == 0)
            return word.substr(key.size() + 1);
    return {};
}

// Gives -1 when the key is absent. For example, "trips=3 statements=5" gives 3 for trips, because
// stol stops at the first non-digit.
long countOf(const std::string& answer, const std::string& key) {
    const auto at = answer.find(key + "=");
    return at == std::string::npos ? -1 : std::stol(answer.substr(at + key.size() + 1));
}

} // namespace

// Follows libpq's socket naming: host=/tmp/pg port=5432 gives /tmp/pg/.s.PGSQL.5432.
std::string serverSocketOf(const std::string& conninfo) {
    return conninfoValue(conninfo, "host") + "/.s.PGSQL." + conninfoValue(conninfo, "port");
}

PgRelay::PgRelay(const std::string& server, double delayMs, const RelayPlace& place)
    : control_("/tmp/zemt-relay-" + std::to_string(getpid()) + "-" +
               std::to_string(reinterpret_cast<std::uintptr_t>(this)) + ".ctl") {
    int out[2];
    if (pipe(out) != 0)
        throw std::runtime_error("pg-relay: no pipe");
    // place.launcher comes first in the command. The port the relay listens on is read back from
    // its ready line.
    std::vector<std::string> args = place.launcher;
    for (const std::string& arg :
         {std::string("/usr/bin/python3"), std::string(ZEMT_SOURCE_DIR "/tools/pg-relay"),
          place.listenHost, std::string("0"), server, control_, std::to_string(delayMs)})
        args.push_back(arg);
    std::vector<char*> argv;
    // The pointers point into the strings of args, which live until after the fork and exec.
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        // A test that dies leaves no relay behind.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The child's standard output goes into the pipe. Both original ends are closed, so only
        // the duplicate stays open.
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execvp(argv[0], argv.data());
        // _exit ensures none of the parent's atexit handlers runs in the forked copy when exec
        // fails.
        _exit(127);
    }
    // The parent closes its write end, so fgets sees end of file if the child dies before it
    // reports ready.
    close(out[1]);
    FILE* lines = fdopen(out[0], "r");
    char line[64] = {};
    const bool ready =
        lines && std::fgets(line, sizeof line, lines) && std::sscanf(line, "ready %d", &port_) == 1;
    if (lines)
        std::fclose(lines);
    // On failure the child is terminated and reaped before the exception is thrown.
    if (!ready) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        throw std::runtime_error("pg-relay did not start");
    }
}

PgRelay::~PgRelay() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    unlink(control_.c_str());
}

std::string PgRelay::ask(const std::string& request) const {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The copy is cut to fit sun_path, and the value-initialised zero after it ends the path.
    control_.copy(address.sun_path, sizeof address.sun_path - 1);
    std::string answer;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        const std::string text = request + "\n";
        if (write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size())) {
            char buffer[256];
            ssize_t n;
            // Reads until the relay closes the connection, so the answer is everything it wrote.
            while ((n = read(fd, buffer, sizeof buffer)) > 0)
                answer.append(buffer, static_cast<size_t>(n));
        }
    }
    close(fd);
    // A failed connect, a short write or a silent relay all leave the answer empty, and each is
    // reported as the same error.
    if (answer.empty())
        throw std::runtime_error("pg-relay does not answer");
    return answer;
}

std::string PgRelay::connectionString(const std::string& database) const {
    // The program connects over TCP on loopback to the relay's port, not to the server itself.
    return "Provider=PostgreSQL;Integrated Security=SSPI;Initial Catalog=" + database +
           ";Data Source=127.0.0.1;Port=" + std::to_string(port_) +
           ";Use Encryption for Data=False";
}

RelayCounts PgRelay::counts() const {
    const std::string answer = ask("counts");
    return {countOf(answer, "trips"), countOf(answer, "statements"),
            countOf(answer, "connections")};
}

void PgRelay::reset() const {
    ask("reset");
}

} // namespace testsupport

#pragma once
// The delaying relay (tools/pg-relay) in front of a PostgreSQL server, run as
// a child process for as long as this object lives.
#include <string>
#include <vector>

namespace testsupport {

/// What the relay counted since it started or was last reset.
struct RelayCounts {
    long trips = 0;
    long statements = 0;
    long connections = 0;
};

/// Where the relay runs: the address it listens on, and the command line
/// that starts it there (empty: on this host). The launcher must put the
/// relay in its own process, in place of itself, for it to be stopped.
struct RelayPlace {
    std::string listenHost = "127.0.0.1";
    std::vector<std::string> launcher;
};

class PgRelay {
public:
    /// server: the server's Unix socket file or HOST:PORT. Listens on a free
    /// port. Throws std::runtime_error when the relay does not start.
    PgRelay(const std::string& server, double delayMs, const RelayPlace& place = {});
    ~PgRelay();
    PgRelay(const PgRelay&) = delete;
    PgRelay& operator=(const PgRelay&) = delete;

    int port() const { return port_; }
    /// The program's connection string to a database through the relay. The
    /// relay reads the protocol, so the link stays clear text (loopback only).
    std::string connectionString(const std::string& database) const;
    RelayCounts counts() const;
    void reset() const;

private:
    std::string ask(const std::string& request) const;
    int pid_ = -1;
    int port_ = 0;
    std::string control_;
};

/// The Unix socket file of the server a libpq conninfo "host=DIR port=P ..." names.
std::string serverSocketOf(const std::string& conninfo);

} // namespace testsupport

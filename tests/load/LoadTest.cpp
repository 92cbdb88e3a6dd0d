// Many operators at once on the office network (tests/network/office-net):
// N workstation processes (tests/load/Workstation.cpp) run on the workstation
// hosts as their operators, with their own Kerberos tickets, and reach the
// server through the delaying relay on the server host, each as its own
// GSSAPI-encrypted connection. They record payments and check-ins through the
// real dialogs at the same time; the server's rows and each workstation's
// report are judged after.
#include "tests/load/LoadPlan.h"
#include "tests/support/PgRelay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kPayments = 200;
constexpr int kCheckIns = 20;
constexpr double kDelayMs = 2.0;

namespace fs = std::filesystem;

/// The office network that tests/network/office-net built for this build's suite.
fs::path officeNetDir() {
    return ZEMT_OFFICE_NET_DIR;
}

std::vector<char*> argvOf(std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    return argv;
}

/// The command line that has office-net do something; "exec" puts the
/// command in office-net's own process.
std::vector<std::string> officeNet(std::vector<std::string> args) {
    args.insert(args.begin(), {"/usr/bin/env", "OFFICE_NET_DIR=" ZEMT_OFFICE_NET_DIR,
                               "OFFICE_NET_ID=" ZEMT_OFFICE_NET_ID, "bash", ZEMT_OFFICE_NET});
    return args;
}

/// Runs office-net and returns what it printed, its last newline removed;
/// throws when it fails.
std::string officeNetOutput(const std::vector<std::string>& args) {
    std::vector<std::string> command = officeNet(args);
    int out[2];
    if (pipe(out) != 0)
        throw std::runtime_error("no pipe");
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execv(command[0].c_str(), argvOf(command).data());
        _exit(127);
    }
    close(out[1]);
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("office-net " + args.front() + " failed: " + text);
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

std::string scalar(const std::string& sql) {
    return officeNetOutput({"sql", sql});
}

/// Rows of the workstations' own, on a catalog that holds the demo data and
/// what the network's other tests left, and may hold an earlier run's rows.
void replaceTheRowsTheWorkstationsUse(int workstations) {
    std::ostringstream sql;
    sql << "delete from Platej where Id_zach between 50000 and 69999;"
        << "delete from Vselenie where Id_zach between 50000 and 69999;"
        << "delete from student where Id_zach between 50000 and 69999;"
        << "delete from Room where id_room between 900 and 929;"
        << "insert into student values (" << loadplan::kContestedStudent
        << ", 'Спорный', 'База', 'ФМФ', 1);"
        << "insert into student select 50000 + i, 'Общий' || i, 'Имя', 'ФМФ', 2"
        << " from generate_series(1, " << loadplan::kSharedStudents << ") i;"
        << "insert into student select 60000 + w * 100 + j, 'Свой', 'Имя', 'ФМФ', 3"
        << " from generate_series(0, " << workstations - 1 << ") w,"
        << " generate_series(0, " << kCheckIns - 1
        << ") j;"
        // Rooms enough for every check-in, filled one after another.
        << "insert into Room select 900 + i, 9, 10, 1, 1, 10, 1, 1 from generate_series(0, 29) i;";
    scalar(sql.str());
}

/// Workstation processes, each on a workstation host as its operator, hosts
/// shared in turn when there are more processes than hosts.
class Workstations {
public:
    Workstations(int count, const std::string& connectionString, const std::string& conninfo,
                 const std::vector<std::string>& hosts, const fs::path& dir) {
        for (int id = 0; id < count; ++id) {
            std::vector<std::string> args = officeNet(
                {"exec", hosts[static_cast<size_t>(id) % hosts.size()], ZEMT_LOAD_WORKSTATION,
                 std::to_string(id), connectionString, conninfo, std::to_string(kPayments),
                 std::to_string(kCheckIns), (dir / "barrier").string(), std::to_string(count),
                 (dir / ("report-" + std::to_string(id))).string()});
            const pid_t pid = fork();
            if (pid == 0) {
                // A test that dies takes its workstations with it.
                prctl(PR_SET_PDEATHSIG, SIGKILL);
                execv(args[0].c_str(), argvOf(args).data());
                _exit(127);
            }
            if (pid > 0)
                pids_.push_back(pid);
        }
    }
    /// Waits for every workstation. One that fails, or is still running
    /// after the bound, is a failure, and the others are stopped then: they
    /// would wait for it for ever.
    int failures(std::chrono::seconds bound) {
        int failed = 0;
        const auto until = std::chrono::steady_clock::now() + bound;
        while (!pids_.empty()) {
            for (auto pid = pids_.begin(); pid != pids_.end();) {
                int status = 0;
                if (waitpid(*pid, &status, WNOHANG) == 0) {
                    ++pid;
                    continue;
                }
                failed += !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
                pid = pids_.erase(pid);
            }
            if (!pids_.empty() && (failed > 0 || std::chrono::steady_clock::now() > until)) {
                for (pid_t pid : pids_) {
                    kill(pid, SIGKILL);
                    waitpid(pid, nullptr, 0);
                }
                failed += static_cast<int>(pids_.size());
                pids_.clear();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return failed;
    }
    ~Workstations() { failures(std::chrono::seconds(0)); }
    std::size_t started() const { return pids_.size(); }

private:
    std::vector<pid_t> pids_;
};

std::vector<std::string> linesOf(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

/// The marks a first name carries, in order.
std::multiset<std::string> marksIn(const std::string& name) {
    std::istringstream words(name);
    std::multiset<std::string> marks;
    std::string word;
    words >> word; // the name the row started with
    while (words >> word)
        marks.insert(word);
    return marks;
}

class ManyOperators : public testing::TestWithParam<int> {
protected:
    void SetUp() override {
        if (!fs::exists(officeNetDir() / "workstations"))
            GTEST_SKIP() << "no office network (it needs root and network namespaces)";
        hosts = linesOf(officeNetDir() / "workstations");
        for (const std::string& host : hosts)
            officeNetOutput({"kinit", host});
        replaceTheRowsTheWorkstationsUse(GetParam());
        // Written by every operator's account; read and removed by the test.
        dir = officeNetDir() / ("load-" + std::to_string(getpid()));
        fs::remove_all(dir);
        for (const fs::path& folder : {dir, dir / "barrier"}) {
            fs::create_directories(folder);
            fs::permissions(folder, fs::perms::all | fs::perms::sticky_bit);
        }
    }
    void TearDown() override { fs::remove_all(dir); }

    /// The relay on the server host, in front of the catalog's address.
    static testsupport::PgRelay relayOnTheServerHost() {
        const std::string address = officeNetOutput({"show", "address"});
        return testsupport::PgRelay(address + ":5432", kDelayMs,
                                    {address, officeNet({"exec", "server"})});
    }

    std::vector<std::string> hosts;
    fs::path dir;
};

TEST_P(ManyOperators, EveryPaymentOnceListsAsTheServerHasThemConflictsRefused) {
    const int n = GetParam();
    const testsupport::PgRelay relay = relayOnTheServerHost();
    // The Kerberos service name goes by the host name only: the relay's port
    // on the server host gets the catalog's ticket.
    const std::string connection = officeNetOutput({"show", "connection", hosts.front()}) +
                                   ";Port=" + std::to_string(relay.port());
    // Fresh reads go to the catalog itself, as the same operator, encrypted.
    const std::string conninfo = "host=" + officeNetOutput({"show", "server"}) +
                                 " port=5432 dbname=ZEMT gssencmode=require connect_timeout=10";
    Workstations workstations(n, connection, conninfo, hosts, dir);
    ASSERT_EQ(workstations.started(), static_cast<std::size_t>(n));
    EXPECT_EQ(workstations.failures(std::chrono::seconds(400)), 0);
    const testsupport::RelayCounts counts = relay.counts();
    EXPECT_EQ(counts.connections, n); // each its own connection, kept
    // The relay reads the protocol of a clear-text connection only: it saw
    // plenty of round trips and not one statement.
    EXPECT_GT(counts.trips, n * kPayments);
    EXPECT_EQ(counts.statements, 0) << "a workstation talked to the server in clear text";

    std::multiset<std::string> marksSaved;
    int checkInsRefused = 0, editsRefused = 0;
    for (int id = 0; id < n; ++id) {
        SCOPED_TRACE("workstation " + std::to_string(id));
        const auto lines = linesOf(dir / ("report-" + std::to_string(id)));
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "finished");
        int listsCompared = 0;
        for (const std::string& line : lines) {
            if (line.rfind("mark ", 0) == 0)
                marksSaved.insert(line.substr(5));
            else if (line.rfind("list ", 0) == 0) {
                ++listsCompared;
                EXPECT_NE(line.find(" equal "), std::string::npos) << line;
            } else if (line == "check-in refused") {
                ++checkInsRefused;
            } else if (line == "edit refused") {
                ++editsRefused;
            } else {
                EXPECT_EQ(line, "finished");
            }
        }
        EXPECT_EQ(listsCompared, loadplan::kSharedStudents + 3);

        const std::string me = "'" + loadplan::cashier(id) + "'";
        EXPECT_EQ(scalar("select count(*) from Platej where Kashier_fname = " + me),
                  std::to_string(kPayments));
        EXPECT_EQ(scalar("select count(distinct Summ) from Platej where Kashier_fname = " + me),
                  std::to_string(kPayments));
        EXPECT_EQ(scalar("select count(distinct Id_zach) from Vselenie where Id_zach between " +
                         std::to_string(loadplan::ownStudent(id, 0)) + " and " +
                         std::to_string(loadplan::ownStudent(id, kCheckIns - 1))),
                  std::to_string(kCheckIns));
    }
    std::printf(
        "%d workstations: %d check-ins refused for a full room, %d edits refused, %zu saved\n", n,
        checkInsRefused, editsRefused, marksSaved.size());
    EXPECT_EQ(scalar("select count(*) from Vselenie where Id_zach >= 60000"),
              std::to_string(n * kCheckIns));
    EXPECT_EQ(scalar("select count(*) from Room r where Kol_mest <"
                     " (select count(*) from Vselenie v where v.Id_room = r.id_room)"),
              "0");
    // Every saved edit is in the name, once; a refused one is not: no
    // workstation overwrote a name changed elsewhere since it read it.
    const std::string name = scalar("select Lname from student where Id_zach = " +
                                    std::to_string(loadplan::kContestedStudent));
    EXPECT_EQ(marksIn(name), marksSaved) << name;
    EXPECT_EQ(name.rfind("База", 0), 0u) << name;
}

INSTANTIATE_TEST_SUITE_P(Workstations, ManyOperators, testing::Values(3, 12),
                         [](const testing::TestParamInfo<int>& info) {
                             return "N" + std::to_string(info.param);
                         });

} // namespace

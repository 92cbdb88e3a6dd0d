// Many operators at once: N workstation processes (tests/load/Workstation.cpp)
// reach the server through the delaying relay, each as its own connection,
// and record payments and check-ins through the real dialogs at the same
// time. The server's rows and each workstation's report are judged after.
#include "tests/load/LoadPlan.h"
#include "tests/support/Catalogs.h"
#include "tests/support/PgRelay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace {

constexpr int kPayments = 200;
constexpr int kCheckIns = 20;
constexpr double kDelayMs = 2.0;

namespace fs = std::filesystem;

std::string scalar(const std::string& sql) {
    return testsupport::queryScalarPostgres(sql);
}

void addTheRowsTheWorkstationsUse(int workstations) {
    std::ostringstream sql;
    sql << "insert into student values (" << loadplan::kContestedStudent
        << ", 'Спорный', 'База', 'ФМФ', 1);"
        << "insert into student select 50000 + i, 'Общий' || i, 'Имя', 'ФМФ', 2"
        << " from generate_series(1, " << loadplan::kSharedStudents << ") i;"
        << "insert into student select 60000 + w * 100 + j, 'Свой', 'Имя', 'ФМФ', 3"
        << " from generate_series(0, " << workstations - 1 << ") w,"
        << " generate_series(0, " << kCheckIns - 1
        << ") j;"
        // Rooms enough for every check-in, filled one after another.
        << "insert into Room select 900 + i, 9, 10, 1, 1, 10, 1, 1 from generate_series(0, 29) i;";
    testsupport::execPostgres(sql.str());
}

class Workstations {
public:
    Workstations(int count, const std::string& connectionString, const fs::path& dir) {
        fs::create_directories(dir / "barrier");
        for (int id = 0; id < count; ++id) {
            const std::vector<std::string> args = {
                ZEMT_LOAD_WORKSTATION,
                std::to_string(id),
                connectionString,
                testsupport::testPgConninfo(),
                std::to_string(kPayments),
                std::to_string(kCheckIns),
                (dir / "barrier").string(),
                std::to_string(count),
                (dir / ("report-" + std::to_string(id))).string()};
            std::vector<char*> argv;
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            pid_t pid = 0;
            if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0)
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
        if (testsupport::testPgConninfo().empty())
            GTEST_SKIP() << "no PostgreSQL test cluster";
        testsupport::resetPostgresCatalog();
        addTheRowsTheWorkstationsUse(GetParam());
        dir = fs::temp_directory_path() / ("zemt-load-" + std::to_string(getpid()));
        fs::remove_all(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_P(ManyOperators, EveryPaymentOnceListsAsTheServerHasThemConflictsRefused) {
    const int n = GetParam();
    testsupport::PgRelay relay(testsupport::serverSocketOf(testsupport::testPgConninfo()),
                               kDelayMs);
    Workstations workstations(n, relay.connectionString("ZEMT"), dir);
    ASSERT_EQ(workstations.started(), static_cast<std::size_t>(n));
    EXPECT_EQ(workstations.failures(std::chrono::seconds(400)), 0);
    EXPECT_EQ(relay.counts().connections, n); // each its own connection, kept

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

// Two workstations check students into the last free place of a room at the
// same moment: one of them gets it, the other the room-full message, and the
// room never holds more students than it has places.
#include "DbFixture.h"

#include <atomic>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <thread>

namespace {

const std::string kRoomFull = "В комнате нет свободных мест";

/// A workstation of its own: a connection and the check-in statement as the
/// data module declares it, with its parameters filled as the dialog does.
struct Workstation {
    explicit Workstation(const std::string& connectionString) {
        connection.setConnectionString(connectionString);
        statement.setConnection(&connection);
        statement.SQL().setText("insert into vselenie(id_zach, Id_room)\nVALUES ( :D2, :D1)");
    }
    /// The error's message, or "" when the student got the place.
    std::string checkIn(int student, int room) {
        return messageOf([&] {
            statement.Parameters().Clear();
            statement.Parameters().AddParameter()->setName("D1");
            statement.Parameters().AddParameter()->setName("D2");
            statement.Parameters().FindParam("D1")->setValue(Variant(std::int32_t(student)));
            statement.Parameters().FindParam("D2")->setValue(Variant(std::int32_t(room)));
            statement.ExecSQL();
        });
    }
    TADOConnection connection{"ADOConnection1"};
    TADOQuery statement{"ADOQuery4"};
};

/// A session of the test's own that keeps every check-in waiting while it
/// holds its lock, so that both workstations are under way when it lets go.
class Gate {
public:
    virtual ~Gate() = default;
    /// Returns once both workstations wait for the gate, or as near as the
    /// database lets the test see.
    virtual void waitForBoth(const std::atomic<int>& started) = 0;
    virtual void open() = 0;
};

class ServerGate : public Gate {
public:
    ServerGate() : conn_(PQconnectdb(testsupport::testPgConninfo().c_str())) {
        run("BEGIN");
        // Every insert into Vselenie waits for this lock before it starts.
        run("LOCK TABLE Vselenie IN SHARE MODE");
    }
    ~ServerGate() override { PQfinish(conn_); }
    void waitForBoth(const std::atomic<int>&) override {
        for (int tries = 0; waiting() < 2; ++tries) {
            ASSERT_LT(tries, 60000) << "the workstations never reached the lock";
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    void open() override { run("COMMIT"); }

private:
    void run(const char* sql) {
        PGresult* res = PQexec(conn_, sql);
        const bool ok = PQresultStatus(res) == PGRES_COMMAND_OK;
        PQclear(res);
        if (!ok)
            throw std::runtime_error(PQerrorMessage(conn_));
    }
    int waiting() {
        PGresult* res = PQexec(conn_, "SELECT count(*) FROM pg_locks WHERE NOT granted "
                                      "AND relation = 'vselenie'::regclass");
        const int count =
            PQresultStatus(res) == PGRES_TUPLES_OK ? std::atoi(PQgetvalue(res, 0, 0)) : -1;
        PQclear(res);
        return count;
    }
    PGconn* conn_;
};

class FileGate : public Gate {
public:
    explicit FileGate(const std::string& path) {
        sqlite3_open(path.c_str(), &db_);
        // The catalog's one writer until it lets go: the workstations wait
        // in their busy handler.
        if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db_));
    }
    ~FileGate() override { sqlite3_close(db_); }
    // SQLite does not tell who waits for its lock: both have started their
    // statements, and neither can write before the gate opens.
    void waitForBoth(const std::atomic<int>& started) override {
        while (started.load() < 2)
            std::this_thread::yield();
    }
    // A commit, even of nothing, waits for the readers a waiting statement
    // may hold; a rollback lets go at once.
    void open() override {
        if (sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr) != SQLITE_OK)
            ADD_FAILURE() << "the gate would not open: " << sqlite3_errmsg(db_);
    }

private:
    sqlite3* db_ = nullptr;
};

class CheckInRaceTest : public DbTest {
protected:
    /// Both workstations check a student into the room at once; what each was told.
    std::pair<std::string, std::string> race(int room, int firstStudent, int secondStudent) {
        std::unique_ptr<Gate> gate;
        if (pg())
            gate = std::make_unique<ServerGate>();
        else
            gate = std::make_unique<FileGate>(path);
        std::atomic<int> started{0};
        std::string firstSays, secondSays;
        std::thread a([&] {
            ++started;
            firstSays = first->checkIn(firstStudent, room);
        });
        std::thread b([&] {
            ++started;
            secondSays = second->checkIn(secondStudent, room);
        });
        gate->waitForBoth(started);
        gate->open();
        a.join();
        b.join();
        return {firstSays, secondSays};
    }

    void SetUp() override {
        DbTest::SetUp();
        first = std::make_unique<Workstation>(connectionString);
        second = std::make_unique<Workstation>(connectionString);
    }

    std::unique_ptr<Workstation> first, second;
};

} // namespace

// A lost race shows only now and then: ten rooms make a missing lock all
// but certain to show.
TEST_P(CheckInRaceTest, TwoWorkstationsTakingTheLastPlaceOneGetsItTheOtherIsTold) {
    for (int room = 9901; room <= 9910; ++room) {
        SCOPED_TRACE(room);
        const std::string r = std::to_string(room), s = std::to_string(room * 10);
        exec("INSERT INTO Room (id_room, Korpus, Kol_mest) VALUES (" + r + ", 1, 2);" +
             "INSERT INTO student (Id_zach, Fname) VALUES (" + s + "1, 'А'), (" + s + "2, 'Б'), (" +
             s + "3, 'В');" + "INSERT INTO Vselenie (Id_zach, Id_room) VALUES (" + s + "1, " + r +
             ");");
        const auto [firstSays, secondSays] = race(room, room * 100 + 2, room * 100 + 3);
        EXPECT_EQ(firstSays.empty() ? secondSays : firstSays, kRoomFull)
            << "first: '" << firstSays << "', second: '" << secondSays << "'";
        EXPECT_TRUE(firstSays.empty() || secondSays.empty())
            << "first: '" << firstSays << "', second: '" << secondSays << "'";
        EXPECT_EQ(scalar("SELECT count(*) FROM Vselenie WHERE Id_room = " + r), "2");
    }
}

INSTANTIATE_DB_TEST(CheckInRaceTest);

// One operator's workstation for the load test: the whole window set,
// headless, records payments and check-ins through the real dialogs while
// other workstations do the same, then checks its reopened lists against a
// fresh full read. Everything it saw goes to its report file, one finding a
// line, for the test to judge.
//
// Usage: load-workstation ID CONNECTION_STRING CONNINFO PAYMENTS CHECK_INS
//                         BARRIER_DIR WORKSTATIONS REPORT_FILE
#include "app/WindowSet.h"
#include "data/module/Unit3.h"
#include "data/values/Exceptions.h"
#include "shell/MessageBoxes.h"
#include "shell/TApplication.h"
#include "tests/load/LoadPlan.h"
#include "ui/dialogs/Unit4.h"
#include "ui/dialogs/Unit6.h"
#include "ui/main/Unit2.h"

#include <QEventLoop>
#include <QTimer>
#include <libpq-fe.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <sys/prctl.h>
#include <thread>

namespace {

struct Options {
    int id = 0;
    std::string connectionString, conninfo;
    int payments = 0, checkIns = 0;
    std::string barrierDir;
    int workstations = 0;
    std::string reportFile;
};

class Workstation {
public:
    explicit Workstation(const Options& options) : o_(options), report_(options.reportFile) {
        setMessageBoxHook([this](const MessageBoxRequest& box) {
            messages_.push_back(box.text.toStdString());
            return QMessageBox::Ok;
        });
        CreateWindowSet(*Application);
        DataModule3->ADOConnection1->setConnectionString(o_.connectionString);
        Form2->Show();
    }
    ~Workstation() { setMessageBoxHook({}); }

    void run() {
        for (int i = 0; i < o_.payments; ++i) {
            pay(i);
            if (i % (o_.payments / o_.checkIns) == 0)
                checkIn(i / (o_.payments / o_.checkIns));
            if (i % 20 == 10)
                editContestedRow(i);
        }
        waitForTheOthers();
        compareListsWithAFreshRead();
        report_ << "finished\n";
    }

private:
    void search(int recordBook) {
        Form2->RadioButton1->setChecked(true);
        Form2->Edit1->setText(QString::number(recordBook));
        Form2->BitBtn1Click();
    }

    /// Runs the steps once the window shows modally, then closes it.
    static void whileModal(TForm* window, const std::function<void()>& show,
                           const std::function<void()>& steps) {
        QTimer::singleShot(0, [window, steps] {
            steps();
            if (window->isVisible())
                window->Close();
        });
        show();
    }

    /// The operator reads and types for a while, the window alive meanwhile:
    /// long enough for other workstations to change what was read.
    static void pause(int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }

    /// Whatever boxes the step showed, each reported unless expected.
    void expectNoMessage(const char* step) {
        for (const std::string& text : std::exchange(messages_, {}))
            report_ << "unexpected " << step << ": " << text << "\n";
    }

    void pay(int i) {
        const int student = loadplan::sharedStudent(i);
        search(student);
        whileModal(
            Form4, [] { Form2->BitBtn4Click(); },
            [&] {
                Form4->ComboBox1->setCurrentIndex(i % 12);
                Form4->Edit2->setText(QString::fromStdString(loadplan::cashier(o_.id)));
                Form4->Edit1->setText(QString::number(loadplan::sum(i)));
                Form4->BitBtn1->click();
            });
        expectNoMessage("payment");
        // The reopened payment list shows this payment, once.
        int mine = 0;
        TDataSet& payments = *DataModule3->ADOTable3;
        for (payments.First(); !payments.Eof(); payments.Next())
            if (payments.FieldByName("Kashier_fname")->AsString() == loadplan::cashier(o_.id) &&
                payments.FieldByName("Summ")->AsFloat() == loadplan::sum(i))
                ++mine;
        if (mine != 1)
            report_ << "payment " << i << " listed " << mine << " times\n";
    }

    /// Checks the workstation's own student into the first room with free
    /// places; a room another workstation filled meanwhile is refused with
    /// the database's message, and the lists are reopened before trying again.
    void checkIn(int j) {
        search(loadplan::ownStudent(o_.id, j));
        for (int attempt = 0; attempt < 50; ++attempt) {
            whileModal(
                Form6, [] { Form2->BitBtn6Click(); },
                [] {
                    pause(loadplan::kThinkingMs);
                    Form6->BitBtn2->click();
                });
            const auto seen = std::exchange(messages_, {});
            if (seen.empty())
                return;
            for (const std::string& text : seen)
                if (text.rfind(loadplan::kRoomFull, 0) != 0)
                    report_ << "unexpected check-in: " << text << "\n";
            report_ << "check-in refused\n";
            DataModule3->ADOQuery2->Close();
            DataModule3->ADOQuery2->Open();
        }
        report_ << "check-in " << j << " never succeeded\n";
    }

    /// Appends a mark of its own to the contested student's first name, as
    /// read a moment ago; a name changed elsewhere meanwhile is refused.
    void editContestedRow(int i) {
        search(loadplan::kContestedStudent);
        TDataSet& students = *DataModule3->ADOQuery1;
        const std::string mark = loadplan::cashier(o_.id) + "." + std::to_string(i);
        pause(loadplan::kThinkingMs);
        students.Edit();
        students.FieldByName("Lname")->setAsString(students.FieldByName("Lname")->AsString() + " " +
                                                   mark);
        try {
            students.Post();
            report_ << "mark " << mark << "\n";
        } catch (const EDatabaseError& e) {
            students.Cancel();
            if (e.what() == std::string(loadplan::kRowChanged))
                report_ << "edit refused\n";
            else
                report_ << "unexpected edit: " << e.what() << "\n";
        }
        expectNoMessage("edit");
    }

    void waitForTheOthers() {
        namespace fs = std::filesystem;
        std::ofstream(fs::path(o_.barrierDir) / ("done-" + std::to_string(o_.id))) << "done\n";
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(400);
        while (std::chrono::steady_clock::now() < until) {
            int done = 0;
            for (const auto& entry : fs::directory_iterator(o_.barrierDir))
                done += entry.path().filename().string().rfind("done-", 0) == 0;
            if (done >= o_.workstations)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        report_ << "the others never finished\n";
    }

    /// The rows of a data set as "col|col|..." lines, in a set.
    static std::multiset<std::string> rowsOf(TDataSet& data, const std::vector<std::string>& cols) {
        std::multiset<std::string> rows;
        for (data.First(); !data.Eof(); data.Next()) {
            std::string row;
            for (const std::string& c : cols)
                row += data.FieldByName(c)->AsString() + "|";
            rows.insert(row);
        }
        return rows;
    }

    std::multiset<std::string> freshRead(const std::string& sql) {
        PGconn* conn = PQconnectdb(o_.conninfo.c_str());
        PGresult* res = PQexec(conn, sql.c_str());
        std::multiset<std::string> rows;
        for (int r = 0; r < PQntuples(res); ++r) {
            std::string row;
            for (int c = 0; c < PQnfields(res); ++c)
                row += std::string(PQgetvalue(res, r, c)) + "|";
            rows.insert(row);
        }
        if (PQresultStatus(res) != PGRES_TUPLES_OK)
            report_ << "fresh read failed: " << PQresultErrorMessage(res);
        PQclear(res);
        PQfinish(conn);
        return rows;
    }

    void compare(const char* list, const std::multiset<std::string>& shown,
                 const std::multiset<std::string>& fresh) {
        report_ << "list " << list << (shown == fresh ? " equal" : " differs") << " ("
                << shown.size() << " shown, " << fresh.size() << " read)\n";
    }

    void compareListsWithAFreshRead() {
        TDataModule3& dm = *DataModule3;
        Form2->BitBtn3Click(); // the whole student list
        compare("students", rowsOf(*dm.ADOQuery1, {"Id_zach", "Lname"}),
                freshRead("select Id_zach, Lname from student"));
        // The payment list reopens as the payment dialog reopens it.
        dm.ADOTable3->Close();
        dm.ADOTable3->Open();
        for (int s = 0; s < loadplan::kSharedStudents; ++s) {
            const int student = loadplan::sharedStudent(s);
            search(student);
            compare("payments", rowsOf(*dm.ADOTable3, {"Id_platej", "Kashier_fname"}),
                    freshRead("select Id_platej, Kashier_fname from Platej where Id_zach = " +
                              std::to_string(student)));
        }
        dm.ADOQuery2->Close();
        dm.ADOQuery2->Open();
        compare("free places", rowsOf(*dm.ADOQuery2, {"Комната", "Свободно мест"}),
                freshRead("select \"Комната\", \"Свободно мест\" from svobodn"));
        dm.ADOTable2->Close();
        dm.ADOTable2->Open();
        search(loadplan::ownStudent(o_.id, 0));
        compare("check-ins", rowsOf(*dm.ADOTable2, {"Id_zach", "Id_room"}),
                freshRead("select Id_zach, Id_room from Vselenie where Id_zach = " +
                          std::to_string(loadplan::ownStudent(o_.id, 0))));
        expectNoMessage("refresh");
    }

    Options o_;
    std::ofstream report_;
    std::vector<std::string> messages_;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 9)
        return 2;
    // A test that dies leaves no workstation behind.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    Options o;
    o.id = std::stoi(argv[1]);
    o.connectionString = argv[2];
    o.conninfo = argv[3];
    o.payments = std::stoi(argv[4]);
    o.checkIns = std::stoi(argv[5]);
    o.barrierDir = argv[6];
    o.workstations = std::stoi(argv[7]);
    o.reportFile = argv[8];
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    TApplication application(qtArgc, argv);
    {
        Workstation workstation(o);
        workstation.run();
    }
    application.DestroyComponents();
    return 0;
}

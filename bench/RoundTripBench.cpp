// What each operator action costs on the office network: the round trips it
// makes to the server, counted at the protocol level by the delaying relay
// (tools/pg-relay, 2 ms each way), and its time over that link. The whole
// window set runs headless over a catalog of its own, reached through the
// relay over TCP; the floor is one bare INSERT through libpq over the same
// relay in the same run.
#include "app/WindowSet.h"
#include "bench/BenchMain.h"
#include "bench/BenchPg.h"
#include "data/module/Unit3.h"
#include "report/output/ReportSystem.h"
#include "shell/MessageBoxes.h"
#include "shell/TApplication.h"
#include "tests/support/PgRelay.h"
#include "ui/chart/Unit7.h"
#include "ui/dialogs/Unit4.h"
#include "ui/dialogs/Unit5.h"
#include "ui/dialogs/Unit6.h"
#include "ui/main/Unit2.h"

#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

constexpr double kDelayMs = 2.0;
const char* const kDatabase = "zemt_roundtrips";

// The demo catalog and 200 students of no room and no payment, to check in
// and to remove.
void makeCatalog() {
    PGconn* conn = pgFreshDatabase(kDatabase);
    pgExec(conn, benchFileText(ZEMT_SCHEMA_DIR "/postgres/schema.sql"));
    pgExec(conn, benchFileText(ZEMT_SCHEMA_DIR "/demo/data.sql"));
    pgExec(conn, "insert into student select 30000 + i, 'Новый' || i, 'Имя', 'ФМФ', 1"
                 " from generate_series(1, 200) i");
    pgExec(conn, "vacuum analyze");
    PQfinish(conn);
}

using Clock = std::chrono::steady_clock;

/// One action's figures: round trips and statements it made, and its time.
struct Cost {
    long trips = 0, statements = 0;
    double ms = 0;
};

Cost costOf(const testsupport::PgRelay& relay, const std::function<void()>& action) {
    const auto before = relay.counts();
    const auto start = Clock::now();
    action();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    const auto after = relay.counts();
    return {after.trips - before.trips, after.statements - before.statements, ms};
}

/// Runs the steps once the window shows modally, then closes it; returns
/// when the modal run is over.
void whileModal(TForm* window, const std::function<void()>& show,
                const std::function<void()>& steps) {
    QTimer::singleShot(0, [window, steps] {
        steps();
        if (window->isVisible())
            window->Close();
    });
    show();
}

void search(const std::string& recordBook) {
    Form2->RadioButton1->setChecked(true);
    Form2->Edit1->setText(QString::fromStdString(recordBook));
    Form2->BitBtn1Click();
}

class OfficeOverRelay {
public:
    OfficeOverRelay()
        : relay_(testsupport::serverSocketOf(benchPgConninfo()), kDelayMs),
          floor_(PQconnectdb(
              ("host=127.0.0.1 port=" + std::to_string(relay_.port()) + " dbname=" + kDatabase)
                  .c_str())) {
        if (PQstatus(floor_) != CONNECTION_OK)
            throw std::runtime_error(PQerrorMessage(floor_));
        setMessageBoxHook([this](const MessageBoxRequest& box) {
            if (box.icon == QMessageBox::Critical)
                lastMessage_ = box.text.toStdString();
            return QMessageBox::Ok;
        });
        CreateWindowSet(*Application);
        DataModule3->ADOConnection1->setConnectionString(relay_.connectionString(kDatabase));
        Form2->Show();
        Form2->ReportProject1.onSystemCreated = [this](TReportSystem& s) {
            s.ShowSetupDialog = false;
            s.ReportDest = TReportDest::rdFile;
            s.FileFormat = TReportFileFormat::ffPDF;
            s.OutputFileName = reportDir_.filePath("report.pdf");
        };
    }
    ~OfficeOverRelay() {
        Application->DestroyComponents();
        setMessageBoxHook({});
        PQfinish(floor_);
    }

    Cost bareInsert() {
        return costOf(relay_, [this] {
            PGresult* res =
                PQexecParams(floor_,
                             "insert into platej(Id_zach, Kashier_fname, Month_oplat, Summ)"
                             " values ($1, $2, $3, $4)",
                             4, nullptr, kInsertValues, nullptr, nullptr, 0);
            if (PQresultStatus(res) != PGRES_COMMAND_OK)
                throw std::runtime_error(PQresultErrorMessage(res));
            PQclear(res);
        });
    }
    Cost search(const std::string& recordBook) {
        return costOf(relay_, [&] { ::search(recordBook); });
    }
    Cost showAll() {
        return costOf(relay_, [] { Form2->BitBtn3Click(); });
    }
    Cost nextStudent() {
        return costOf(relay_, [] { DataModule3->ADOQuery1->Next(); });
    }
    /// "Добавить" in the payment dialog, for the current student.
    Cost payment() {
        Cost cost;
        whileModal(
            Form4, [] { Form2->BitBtn4Click(); },
            [&] {
                Form4->ComboBox1->setCurrentIndex(2);
                Form4->Edit2->setText("касса");
                Form4->Edit1->setText("500");
                cost = costOf(relay_, [] { Form4->BitBtn1->click(); });
            });
        return cost;
    }
    /// Checks the current student into the room with free places.
    Cost checkIn() {
        Cost cost;
        whileModal(
            Form6, [] { Form2->BitBtn6Click(); },
            [&] { cost = costOf(relay_, [] { Form6->BitBtn2->click(); }); });
        return cost;
    }
    /// Removes the current student (asked, and answered yes).
    Cost removal() {
        Cost cost;
        whileModal(
            Form5, [] { Form2->BitBtn5Click(); },
            [&] { cost = costOf(relay_, [] { Form5->BitBtn1->click(); }); });
        return cost;
    }
    Cost roomList() {
        return costOf(relay_, [] { Form2->RadioButton3Click(); });
    }
    /// From the click until the chart shows.
    Cost chart() {
        Cost cost;
        const auto before = relay_.counts();
        const auto start = Clock::now();
        whileModal(
            Form7, [] { Form2->BitBtn2Click(); },
            [&] {
                cost.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                const auto after = relay_.counts();
                cost.trips = after.trips - before.trips;
                cost.statements = after.statements - before.statements;
            });
        return cost;
    }
    Cost report() {
        return costOf(relay_, [] { Form2->BitBtn7Click(); });
    }
    const std::string& lastMessage() const { return lastMessage_; }

private:
    static constexpr const char* kInsertValues[4] = {"20571", "касса", "март", "500"};
    testsupport::PgRelay relay_;
    PGconn* floor_;
    QTemporaryDir reportDir_;
    std::string lastMessage_;
};

void report(const std::string& action, const Cost& cost, double times) {
    reportValue("roundtrips_" + action, cost.trips / times);
    reportValue("statements_" + action, cost.statements / times);
    reportValue("lan_ms_" + action, cost.ms / times);
}

Cost& operator+=(Cost& sum, const Cost& one) {
    sum.trips += one.trips;
    sum.statements += one.statements;
    sum.ms += one.ms;
    return sum;
}

void roundTrips(benchmark::State& state) {
    if (benchPgConninfo().empty()) {
        state.SkipWithError("no PostgreSQL server (ZEMT_BENCH_PG)");
        return;
    }
    ensureApplication();
    makeCatalog();
    OfficeOverRelay office;
    office.search("20571"); // connects, and the catalog's description is read once
    Cost insert, payment, search, next, checkIn, removal;
    int student = 30001;
    for (auto _ : state) {
        insert += office.bareInsert();
        search += office.search("20571");
        payment += office.payment();
        office.showAll();
        next += office.nextStudent();
        office.search(std::to_string(student++));
        checkIn += office.checkIn();
        office.search(std::to_string(student++));
        removal += office.removal();
    }
    if (!office.lastMessage().empty())
        state.SkipWithError(office.lastMessage().c_str());
    const double n = static_cast<double>(state.iterations());
    report("insert", insert, n);
    report("search", search, n);
    report("payment", payment, n);
    report("next_student", next, n);
    report("checkin", checkIn, n);
    report("removal", removal, n);
    report("room_list", office.roomList(), 1);
    report("chart", office.chart(), 1);
    report("report", office.report(), 1);
    reportValue("payment_lan_vs_insert", payment.ms / insert.ms);
}

const bool registered = [] {
    benchmark::RegisterBenchmark("roundtrips/postgres", roundTrips)
        ->Iterations(40)
        ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace

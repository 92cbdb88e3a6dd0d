// The program's windows on one workstation of the office network, as its
// operator with its own Kerberos ticket. Started by the network scenarios
// (tests/network/scenario) inside a workstation's namespace, one case at a
// time; what to expect comes in the environment:
//   ZEMT_OFFICE_CONNECTION   the connection string (required)
//   ZEMT_OFFICE_EXPECT       the start of the refusal's message
//   ZEMT_OFFICE_PRINCIPAL    the principal the server must see
//   ZEMT_OFFICE_LINK         how the server must see the link: gssapi, tls or clear
//   ZEMT_OFFICE_SIGNALS      a folder for the hand-over with the scenario
//   ZEMT_OFFICE_CASHIER      the cashier name of the payment recorded
#include "data/connection/Provider.h"
#include "tests/ui/WindowSetFixture.h"
#include "ui/dialogs/Unit4.h"

#include <QFile>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace {

std::string fromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

class Workstation : public WindowSetTest {
protected:
    void SetUp() override {
        connection = fromEnvironment("ZEMT_OFFICE_CONNECTION");
        if (connection.empty())
            GTEST_SKIP() << "runs on the office network only (tests/network/scenario)";
        WindowSetTest::SetUp();
        useCatalog(connection);
    }

    /// One row of text from the program's own connection.
    std::string ask(const std::string& sql, const std::vector<Variant>& params = {}) {
        zemt::data::QueryResult result;
        DataModule3->ADOConnection1->provider().query(sql, params, result);
        if (result.rows.rowCount() == 0)
            return "(no row)";
        return std::string(result.rows.textAt(0, 0));
    }

    /// Presses a button and says how long the window was busy with it.
    std::chrono::steady_clock::duration timed(QAbstractButton* button) {
        const auto start = std::chrono::steady_clock::now();
        click(button);
        return std::chrono::steady_clock::now() - start;
    }

    void signal(const std::string& name) {
        std::ofstream(fromEnvironment("ZEMT_OFFICE_SIGNALS") + "/" + name) << "\n";
    }
    void awaitSignal(const std::string& name) {
        const std::string path = fromEnvironment("ZEMT_OFFICE_SIGNALS") + "/" + name;
        for (int i = 0; i < 600 && !QFile::exists(QString::fromStdString(path)); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_TRUE(QFile::exists(QString::fromStdString(path))) << "no " << name;
    }

    std::string connection;
};

// "Весь список" is the first action that needs the server: it connects.
TEST_F(Workstation, SignsOnWithItsTicketAndTheLinkIsAsEncryptedAsAsked) {
    click(Form2->BitBtn3);
    ASSERT_TRUE(boxes.empty()) << boxes[0].text.toStdString();
    EXPECT_TRUE(DataModule3->ADOQuery1->Active());
    EXPECT_EQ(ask("select principal || ' ' || current_user from pg_stat_gssapi "
                  "where pid = pg_backend_pid()"),
              fromEnvironment("ZEMT_OFFICE_PRINCIPAL") + " " + fromEnvironment("USER"));
    EXPECT_EQ(ask("select case when g.encrypted then 'gssapi' when s.ssl then 'tls' "
                  "else 'clear' end from pg_stat_gssapi g join pg_stat_ssl s using (pid) "
                  "where pid = pg_backend_pid()"),
              fromEnvironment("ZEMT_OFFICE_LINK"));
}

TEST_F(Workstation, IsRefusedWithAMessageItCanActOnAndGoesOn) {
    const std::string expected = fromEnvironment("ZEMT_OFFICE_EXPECT");
    for (int attempt = 1; attempt <= 2; ++attempt) {
        // An action makes at most two connect attempts (Connect Timeout=5 each).
        EXPECT_LT(timed(Form2->BitBtn3), std::chrono::seconds(30));
        ASSERT_EQ(boxes.size(), static_cast<size_t>(attempt));
        EXPECT_EQ(boxes.back().icon, QMessageBox::Critical);
        EXPECT_TRUE(boxes.back().text.contains(QString::fromStdString(expected)))
            << boxes.back().text.toStdString() << "\nwithout: " << expected;
        EXPECT_FALSE(DataModule3->ADOQuery1->Active());
    }
}

// The scenario pulls the cable when asked and puts it back when asked.
TEST_F(Workstation, ALinkCutMidSessionFailsOneActionAndTheNextReconnects) {
    const QString cashier = QString::fromStdString(fromEnvironment("ZEMT_OFFICE_CASHIER"));
    click(Form2->BitBtn3);
    ASSERT_TRUE(DataModule3->ADOQuery1->Active());
    ASSERT_TRUE(boxes.empty()) << boxes[0].text.toStdString();

    bool openAfterFailure = false;
    whileModal(Form4, [&] {
        Form4->Edit2->setText(cashier);
        Form4->Edit1->setText("700");
        signal("cut-please");
        awaitSignal("cut");
        EXPECT_LT(timed(Form4->BitBtn1), std::chrono::seconds(30));
        openAfterFailure = Form4->isVisible();
        signal("restore-please");
        awaitSignal("restored");
        click(Form4->BitBtn1);
    });
    Form2->BitBtn4Click();
    EXPECT_TRUE(openAfterFailure);
    ASSERT_EQ(boxes.size(), 1u);
    // The lost connection is noticed on the way (silently, while the statement
    // is described); the insert's own connect then finds no server.
    EXPECT_TRUE(boxes[0].text.startsWith(QString::fromUtf8("Сервер базы данных недоступен")) ||
                boxes[0].text.startsWith(QString::fromUtf8("Сервер базы данных не ответил")) ||
                boxes[0].text.startsWith(QString::fromUtf8("Связь с сервером базы данных")))
        << boxes[0].text.toStdString();
    EXPECT_EQ(ask("select count(*)::text from Platej where Kashier_fname = ?",
                  {Variant(cashier.toStdString())}),
              "1");
    click(Form2->BitBtn3);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(DataModule3->ADOQuery1->Active());
}

} // namespace

// Report runs over the real data module and a real catalog with the demo
// rows: what a run leaves behind in the student list and the payment table,
// and what the printed report holds, money included, on either database.
#include "data/module/Unit3.h"
#include "data/values/Exceptions.h"
#include "data/values/FormatSettings.h"
#include "report/output/ReportLock.h"
#include "report/output/ReportSystem.h"
#include "tests/data/DbFixture.h"
#include "tests/support/Catalogs.h"
#include "tests/support/PdfTools.h"
#include "ui/main/Form2Reports.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>

namespace {

/// The data module on a catalog, and the report set to write a PDF.
template <class Base> class ReportRun : public Base {
protected:
    // Points the module's connection at the catalog and publishes the module through the global
    // DataModule3, so code that reaches the module through that global finds this fixture's one.
    void useCatalog(const std::string& connectionString) {
        module.ADOConnection1->setConnectionString(connectionString);
        DataModule3 = &module;
        pdf = dir.filePath(QStringLiteral("report.pdf"));
        // The hook captures this fixture; each report system the project makes skips the setup
        // dialog and writes a PDF to the fixture's temporary folder.
        reports.ReportProject1.onSystemCreated = [this](TReportSystem& s) {
            s.ShowSetupDialog = false;
            s.ReportDest = TReportDest::rdFile;
            s.FileFormat = TReportFileFormat::ffPDF;
            s.OutputFileName = pdf;
        };
    }
    // Clears the global pointer so that no later test reaches this fixture's module after it has
    // been destroyed.
    void TearDown() override { DataModule3 = nullptr; }

    TDataModule3 module;
    TForm2ReportComponents reports;
    QTemporaryDir dir;
    QString pdf;
};

class ReportOverCatalog : public ReportRun<::testing::Test> {
protected:
    void SetUp() override {
        catalog = testsupport::makeTempSqliteCatalog(true);
        useCatalog(testsupport::sqliteConnectionString(catalog));
    }

    std::string catalog;
};

class ReportOnEitherDatabase : public ReportRun<::testing::TestWithParam<Db>> {
protected:
    void SetUp() override {
        // PostgreSQL runs need a test cluster; without its connection info the test is skipped.
        // Otherwise the catalog is reset, so every run starts from the same rows.
        if (GetParam() == Db::PostgreSQL) {
            if (testsupport::testPgConninfo().empty())
                GTEST_SKIP() << "no PostgreSQL test cluster";
            testsupport::resetPostgresCatalog();
            useCatalog(testsupport::postgresConnectionString());
        } else {
            catalog = testsupport::makeTempSqliteCatalog(true);
            useCatalog(testsupport::sqliteConnectionString(catalog));
        }
    }
    // Sends a statement to whichever database this parameter selects, so a test body works
    // unchanged on both.
    void exec(const std::string& sql) {
        GetParam() == Db::PostgreSQL ? testsupport::execPostgres(sql)
                                     : testsupport::execSqlite(catalog, sql);
    }
    std::string scalar(const std::string& sql) {
        return GetParam() == Db::PostgreSQL ? testsupport::queryScalarPostgres(sql)
                                            : testsupport::queryScalarSqlite(catalog, sql);
    }

    std::string catalog;
};

} // namespace

// With both data sets closed beforehand, the run must open them itself and close them again
// afterwards.
TEST_F(ReportOverCatalog, ListClosedBeforeIsClosedAgainAndEveryStudentIsPrinted) {
    TADOQuery& students = *module.ADOQuery1;
    TADOTable& payments = *module.ADOTable3;
    reports.runReport(nullptr);
    EXPECT_FALSE(students.Active());
    EXPECT_FALSE(payments.Active());
    // The grid's data source must read inactive after the run, so the closed list shows no rows.
    EXPECT_EQ(module.DataSource1->State(), TDataSetState::dsInactive); // the grid stays empty
    // A run that disables controls while it walks the rows must enable them again, on both data
    // sets.
    EXPECT_FALSE(students.ControlsDisabled() || payments.ControlsDisabled());

    const QString text = testsupport::pdfText(pdf);
    for (const char* name :
         {"Петров", "Королёва", "O'Neil", "Александров", "Информационных технологий"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(name))) << name;
    EXPECT_TRUE(text.contains(QStringLiteral("Страница 1 из ")));
    // group_concat joins every Id_zach with commas; splitting on commas gives back each id, and
    // each one must appear in the PDF.
    const QString ids = QString::fromStdString(
        testsupport::queryScalarSqlite(catalog, "select group_concat(Id_zach) from student"));
    for (const QString& id : ids.split(u','))
        EXPECT_TRUE(text.contains(id)) << id.toStdString();
}

TEST_F(ReportOverCatalog, ListOpenBeforeKeepsItsCurrentRowAndPaymentsOfEveryStudentArePrinted) {
    TADOQuery& students = *module.ADOQuery1;
    TADOTable& payments = *module.ADOTable3;
    students.Open();
    // The fifth row is chosen so that returning to the first row after the run would be caught.
    students.setRecNo(5);
    const std::string current = students.FieldByName("Id_zach")->DisplayText();
    payments.Open(); // follows the current student
    // The restriction is the payments filter for the current student, and it must not be empty;
    // otherwise comparing it after the run would prove nothing.
    const std::string restriction = payments.restriction();
    const int paymentRows = payments.RecordCount();
    ASSERT_FALSE(restriction.empty());

    reports.runReport(nullptr);

    EXPECT_TRUE(students.Active());
    EXPECT_EQ(students.RecNo(), 5);
    EXPECT_EQ(students.FieldByName("Id_zach")->DisplayText(), current);
    EXPECT_TRUE(payments.Active());
    EXPECT_EQ(payments.restriction(), restriction);
    EXPECT_EQ(payments.RecordCount(), paymentRows);
    EXPECT_EQ(payments.MasterSource(), module.DataSource1);
    EXPECT_EQ(module.DataSource1->State(), TDataSetState::dsBrowse);

    // Payments appear under students other than the current one as well.
    const int withPayments = std::stoi(
        testsupport::queryScalarSqlite(catalog, "select count(distinct Id_zach) from Platej"));
    ASSERT_GT(withPayments, 1);
    const QString text = testsupport::pdfText(pdf);
    EXPECT_GE(text.count(QStringLiteral("Дата платежа")), withPayments);
}

TEST_F(ReportOverCatalog, DatabaseErrorRestoresWhatWasOpened) {
    TADOQuery& students = *module.ADOQuery1;
    students.Open();
    students.setRecNo(2);
    // Without the payment table the run must throw; the student list is then expected back at row
    // 2, the payments closed but still linked to DataSource1, and no controls left disabled.
    testsupport::execSqlite(catalog, "drop table Platej");
    EXPECT_THROW(reports.runReport(nullptr), Exception);
    EXPECT_TRUE(students.Active());
    EXPECT_EQ(students.RecNo(), 2);
    EXPECT_FALSE(students.ControlsDisabled());
    EXPECT_FALSE(module.ADOTable3->Active());
    EXPECT_FALSE(module.ADOTable3->ControlsDisabled());
    EXPECT_EQ(module.ADOTable3->MasterSource(), module.DataSource1);
}

TEST_F(ReportOverCatalog, PaymentTableKeepsItsRowUnderTheSameStudent) {
    TADOQuery& students = *module.ADOQuery1;
    TADOTable& payments = *module.ADOTable3;
    students.Open();
    payments.Open();
    // Payments follow the current student, so this loop, which has an empty body, stops on the
    // first student who has two or more payments.
    for (students.First(); !students.Eof() && payments.RecordCount() < 2; students.Next())
        ;
    ASSERT_GE(payments.RecordCount(), 2);
    const int student = students.RecNo();
    // Going to the last payment puts it off the first row, so a run that reset the payment table
    // to its first row would show up here.
    payments.Last();
    const int payment = payments.RecNo();

    reports.runReport(nullptr);

    EXPECT_EQ(students.RecNo(), student);
    EXPECT_EQ(payments.RecNo(), payment);
}

// SQLite keeps the sum as a floating-point number, PostgreSQL as numeric:
// both print it with two decimals and the workstation's separator, on the
// payment's own line under its student.
TEST_P(ReportOnEitherDatabase, PaymentSumsArePrintedWithTwoDecimals) {
    // A known sum, 1234.5, under student 20571 gives one payment line whose printed form can be
    // checked exactly.
    exec("insert into Platej (Id_zach, Kashier_fname, Month_oplat, Summ, Date_platej) "
         "values (20571, 'Контрольная К.К.', 'май', 1234.5, '2026-05-06')");
    const TFormatSettings saved = FormatSettings();
    // A comma separator makes the expected text 1234,50, so a sum printed with a point or without
    // the workstation's setting would fail the check.
    FormatSettings().DecimalSeparator = ',';
    reports.runReport(nullptr);
    FormatSettings() = saved;

    const QStringList lines = testsupport::pdfText(pdf).split(u'\n');
    // Returns the single line that holds the part, with its spaces collapsed; when the part
    // appears on no line or on several, it returns "(n lines)", which the failure message then
    // shows.
    const auto line = [&lines](const QString& part) {
        const QStringList found = lines.filter(part);
        return found.size() == 1 ? found[0].simplified()
                                 : QStringLiteral("(%1 lines)").arg(found.size());
    };
    // The month comes first on the payment's line and the sum follows it, padded to two decimals:
    // 1234.5 becomes "1234,50".
    EXPECT_TRUE(line(QStringLiteral("Контрольная К.К.")).startsWith(QStringLiteral("май 1234,50 ")))
        << line(QStringLiteral("Контрольная К.К.")).toStdString();
    // Every demo payment of 900.50 is printed once.
    const int halves = std::stoi(scalar("select count(*) from Platej where Summ = 900.5"));
    ASSERT_GT(halves, 1);
    // The spaces on both sides keep this match from counting longer numbers that merely end in
    // 900,50, such as 1900,50.
    EXPECT_EQ(lines.filter(QStringLiteral(" 900,50 ")).size(), halves);
    EXPECT_EQ(lines.filter(QStringLiteral("1234,50")).size(), 1);
}

INSTANTIATE_DB_TEST(ReportOnEitherDatabase);

int main(int argc, char** argv) {
    // TMPDIR points at a folder of this run, so the temporary files of reports stay inside it, and
    // so does the lock file.
    QTemporaryDir temp;
    qputenv("TMPDIR", temp.path().toLocal8Bit());
    TReportLock::setDefaultPath(temp.filePath(QStringLiteral("report.lock")));
    QApplication app(argc, argv);
    // No printers are offered during these tests, whatever the machine has installed.
    setReportPrintersProvider([] { return QList<TReportPrinter>{}; });
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

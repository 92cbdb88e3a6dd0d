// Sums of money typed into the payment dialog and into the payment grid, on
// either database: what is stored, what the grid then shows, and what is
// refused with which words.
#include "controls/grid/TDBGrid.h"
#include "data/values/FormatSettings.h"
#include "tests/data/DbFixture.h"
#include "tests/ui/WindowSetFixture.h"
#include "ui/dialogs/Unit4.h"

#include <QApplication>

namespace {

constexpr int kSummColumn = 3; // Kashier_fname; Month_oplat; Date_platej; Summ
// As the error box shows it: the database's words, with a full stop added
// after a letter or digit.
const std::string kOverflow = "numeric field overflow.";

/// A typed sum and what each way of entering it leaves in the catalog, in
/// the shortest form that tells the value ("" when nothing is stored).
struct Sum {
    const char* typed;
    const char* fromDialog;
    const char* fromGrid;
};

// clang-format off
const Sum kSums[] = {
    // The dialog sends the text as typed, which no database reads as a
    // number; the grid reads it with the workstation's decimal comma.
    {"500,50",       "",            "500.5"},
    {"500.125",      "500.13",      "500.13"},
    {"0.615",        "0.62",        "0.62"},  // as typed, not as the nearest double (0.61499...)
    {"-0.615",       "-0.62",       "-0.62"},
    {"99999999.99",  "99999999.99", "99999999.99"},
    {"99999999.995", "",            ""},      // 100,000,000 once rounded
    {"100000000",    "",            ""},
    {"-100000000",   "",            ""},
};
// clang-format on

class MoneyTest : public WindowSetTest, public testing::WithParamInterface<Db> {
protected:
    void SetUp() override {
        if (GetParam() == Db::PostgreSQL && testsupport::testPgConninfo().empty())
            GTEST_SKIP() << "no PostgreSQL test cluster";
        FormatSettings().DecimalSeparator = ',';
        WindowSetTest::SetUp();
        if (GetParam() == Db::PostgreSQL) {
            testsupport::resetPostgresCatalog();
            useCatalog(testsupport::postgresConnectionString());
        }
        Form2->RadioButton1->setChecked(true);
        Form2->Edit1->setText("20571");
        Form2->BitBtn1Click();
    }
    void TearDown() override {
        WindowSetTest::TearDown();
        FormatSettings() = savedFormats;
    }

    bool pg() const { return GetParam() == Db::PostgreSQL; }

    std::string query(const std::string& sql) const {
        return pg() ? testsupport::queryScalarPostgres(sql) : scalar(sql);
    }
    /// The stored sum of the payment the condition picks ("" when none).
    std::string storedSum(const std::string& condition) const {
        const std::string shortest = pg() ? "Summ::float8::text" : "printf('%!.15g', Summ)";
        return query("select " + shortest + " from Platej where " + condition);
    }
    /// What the error box says of a sum text the database cannot read as a number.
    std::string notANumber(const std::string& typed) const {
        return pg() ? "invalid input syntax for type numeric: \"" + typed + "\""
                    : "cannot store TEXT value in REAL column Platej.Summ.";
    }
    static std::string shown(std::string stored) {
        std::replace(stored.begin(), stored.end(), '.', ',');
        return stored;
    }

    void payThroughTheDialog(const Sum& sum, const std::string& cashier) {
        bool stillOpen = false;
        whileModal(Form4, [&] {
            Form4->Edit2->setText(QString::fromStdString(cashier));
            Form4->Edit1->setText(sum.typed);
            click(Form4->BitBtn1);
            stillOpen = Form4->isVisible();
        });
        Form2->BitBtn4Click();
        const std::string paid = "Kashier_fname = '" + cashier + "'";
        EXPECT_EQ(storedSum(paid), sum.fromDialog);
        if (*sum.fromDialog == '\0') {
            EXPECT_TRUE(stillOpen);
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text.toStdString(),
                      std::string(sum.typed).find(',') != std::string::npos ? notANumber(sum.typed)
                                                                            : kOverflow);
            EXPECT_EQ(query("select count(*) from Platej where " + paid), "0");
            return;
        }
        ASSERT_TRUE(boxes.empty()) << boxes[0].text.toStdString();
        TDBGrid& grid = *Form2->DBGrid3;
        int row = grid.rowCount() - 1;
        while (row >= 0 && grid.cellText(row, 0).toStdString() != cashier)
            --row;
        ASSERT_GE(row, 0) << "the new payment is not in the payment grid";
        EXPECT_EQ(grid.cellText(row, kSummColumn).toStdString(), shown(sum.fromDialog));
    }

    /// Types the sum over the first payment's and leaves the row.
    void typeIntoTheGrid(const Sum& sum) {
        TADOTable& payments = *DataModule3->ADOTable3;
        if (!payments.Active())
            payments.Open();
        payments.First();
        const std::string id = payments.FieldByName("Id_platej")->AsString();
        const std::string before = storedSum("Id_platej = " + id);
        TDBGrid& grid = *Form2->DBGrid3;
        Form2->activateWindow();
        QApplication::setActiveWindow(Form2);
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form2));
        grid.setFocus();
        grid.setCurrentColumn(kSummColumn);
        for (QChar ch : QString(sum.typed))
            key(Qt::Key(ch.unicode()), QString(ch));
        key(Qt::Key_Down);

        if (*sum.fromGrid == '\0') {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text.toStdString(), kOverflow);
            EXPECT_EQ(storedSum("Id_platej = " + id), before);
            key(Qt::Key_Escape);
            key(Qt::Key_Escape);
            EXPECT_EQ(payments.State(), TDataSetState::dsBrowse);
            return;
        }
        ASSERT_TRUE(boxes.empty()) << boxes[0].text.toStdString();
        EXPECT_EQ(storedSum("Id_platej = " + id), sum.fromGrid);
        payments.First();
        ASSERT_EQ(payments.FieldByName("Id_platej")->AsString(), id);
        EXPECT_EQ(grid.cellText(grid.currentRow(), kSummColumn).toStdString(), shown(sum.fromGrid));
    }

    static void key(Qt::Key k, const QString& text = {}) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget()
                                                      : static_cast<QWidget*>(Form2->DBGrid3);
        QTest::sendKeyEvent(QTest::Press, target, k, text, Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, target, k, text, Qt::NoModifier);
    }

    TFormatSettings savedFormats = FormatSettings();
};

} // namespace

TEST_P(MoneyTest, SumsTypedIntoTheDialogAndTheGridAreStoredAndShownAlike) {
    int paid = 0;
    for (const Sum& sum : kSums) {
        SCOPED_TRACE(sum.typed);
        boxes.clear();
        payThroughTheDialog(sum, "кассир " + std::to_string(++paid) + "-й");
        boxes.clear();
        typeIntoTheGrid(sum);
    }
}

INSTANTIATE_DB_TEST(MoneyTest);

// The main window over a real catalog: menus and the password, search,
// sorting, and deleting a payment in the payment grid.
#include "controls/grid/TDBGrid.h"
#include "tests/support/PdfTools.h"
#include "tests/ui/WindowSetFixture.h"
#include "ui/main/Unit2.h"
#include "ui/main/Unit8.h"
#include "ui/sql/SqlText.h"

#include "report/output/ReportSystem.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QTemporaryDir>

namespace {

// Keeps only visible actions, in menu order, so entries hidden until the password is given drop
// out of the comparison.
QStringList shownTexts(const QList<QAction*>& actions) {
    QStringList texts;
    for (QAction* a : actions) {
        if (a->isVisible())
            texts << a->text();
    }
    return texts;
}

std::string currentText(TDataSet& dataSet, const char* field) {
    return dataSet.FieldByName(field)->DisplayText();
}

} // namespace

// Each quote inside the text is doubled and the whole is wrapped in single quotes, so "O'Neil"
// becomes 'O''Neil'; a backslash is left as it is. With SearchMode::None the third argument comes
// back unchanged, while with a mode chosen that argument is ignored, as the "x" case shows.
TEST(QuotedLiteral, EveryQuoteIsDoubledSoTheTextStaysOneLiteral) {
    EXPECT_EQ(quotedLiteral(""), "''");
    EXPECT_EQ(quotedLiteral("O'Neil"), "'O''Neil'");
    EXPECT_EQ(quotedLiteral("''; drop table student; --"), "'''''; drop table student; --'");
    EXPECT_EQ(quotedLiteral("Петров\\"), "'Петров\\'");
    EXPECT_EQ(searchFilterLine(SearchMode::Surname, "Петров", ""), "where Fname='Петров'");
    EXPECT_EQ(searchFilterLine(SearchMode::RecordBook, "20571", "x"), "where Id_zach='20571'");
    EXPECT_EQ(searchFilterLine(SearchMode::None, "20571", "where Fname='a'"), "where Fname='a'");
}

TEST_F(WindowSetTest, ExactPasswordRevealsEditingCommandsAndAWrongOneIsRefused) {
    EXPECT_EQ(shownTexts(Form2->N1->actions()),
              QStringList({"Ввести пароль", "Диаграмма", "Выйти"}));
    EXPECT_EQ(shownTexts(Form2->PopupMenu1->actions()),
              QStringList({"Ввести пароль", "О программе", "Выход"}));
    EXPECT_TRUE(Form2->BitBtn4->isHidden());

    whileModal(Form8, [this] {
        Form8->Edit1->setFocus();
        // The leading space makes the text differ from the exact password, so it must be refused.
        type(Form8->Edit1, " 0917");
        QTest::keyClick(Form8->Edit1, Qt::Key_Return); // Enter does not submit
        EXPECT_TRUE(boxes.empty());
        click(Form8->Button1);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "Не правильный пароль! Повторите попытку!");
        EXPECT_EQ(boxes[0].icon, QMessageBox::NoIcon);
        EXPECT_EQ(boxes[0].caption, Application->Title());
        EXPECT_TRUE(Form8->isVisible());
        EXPECT_EQ(Form8->Edit1->text(), " 0917");
        // The field keeps the typed text but shows one mask character for each of its five
        // characters, space included.
        EXPECT_EQ(Form8->Edit1->displayText(), "*****");
        EXPECT_TRUE(Form2->BitBtn4->isHidden());

        Form8->Edit1->clear();
        type(Form8->Edit1, "0917");
        // The exact password raises no second box, and the dialog closes.
        click(Form8->Button1);
        EXPECT_EQ(boxes.size(), 1u);
    });
    // Opens the password dialog; the steps given to whileModal above run inside its modal loop.
    Form2->N2Click();

    EXPECT_FALSE(Form8->isVisible());
    EXPECT_EQ(shownTexts(Form2->N1->actions()),
              QStringList({"Диаграмма", "Добавить студента", "Удалить студента", "Добавить платеж",
                           "Выйти"}));
    EXPECT_EQ(shownTexts(Form2->PopupMenu1->actions()), QStringList({"О программе", "Выход"}));
    for (QPushButton* b : {Form2->BitBtn4, Form2->BitBtn5, Form2->BitBtn6})
        EXPECT_TRUE(b->isVisible()) << b->objectName().toStdString();
}

// Start-up connects nothing: the connection and the student query stay closed until a command
// needs them.
TEST_F(WindowSetTest, NothingIsOpenOrConnectedAfterStartUp) {
    EXPECT_FALSE(DataModule3->ADOConnection1->Connected());
    EXPECT_FALSE(DataModule3->ADOQuery1->Active());
    EXPECT_FALSE(Form2->BitBtn6->isVisible());
}

// SQL()[2] is the filter line: with no search mode chosen, the search leaves it empty and the
// whole student list is read.
TEST_F(WindowSetTest, SearchBeforeAnyModeShowsTheWholeList) {
    click(Form2->BitBtn1);
    ASSERT_TRUE(DataModule3->ADOQuery1->Active());
    EXPECT_EQ(std::to_string(DataModule3->ADOQuery1->RecordCount()),
              scalar("select count(*) from student"));
    EXPECT_EQ(DataModule3->ADOQuery1->SQL()[2], "");
}

TEST_F(WindowSetTest, SurnameWithApostropheIsFoundAndFilterSurvivesModeChange) {
    click(Form2->RadioButton2);
    Form2->Edit1->setText("O'Neil");
    click(Form2->BitBtn1);
    TADOQuery& students = *DataModule3->ADOQuery1;
    EXPECT_EQ(students.SQL()[2], "where Fname='O''Neil'");
    ASSERT_EQ(students.RecordCount(), 1);
    EXPECT_EQ(currentText(students, "Id_zach"), "20572");

    // Switching the mode does nothing by itself; "Весь список" empties the line.
    click(Form2->RadioButton1);
    EXPECT_EQ(students.SQL()[2], "where Fname='O''Neil'");
    click(Form2->BitBtn3);
    EXPECT_EQ(students.SQL()[2], "");
    EXPECT_EQ(std::to_string(students.RecordCount()), scalar("select count(*) from student"));
}

// Each text is counted directly in the database through the same quotedLiteral, so a matching
// RecordCount means the text reached the query as one literal. The 5000-character text covers a
// long literal. The final check shows the delete text did not empty the table.
TEST_F(WindowSetTest, CyrillicSurnameAndHostileTextsReachTheDatabaseAsOneLiteral) {
    click(Form2->RadioButton2);
    for (const QString& text : {QStringLiteral("Петров"), QStringLiteral("x' or '1'='1"),
                                QStringLiteral("'; delete from student; --"), QStringLiteral("\\'"),
                                QString(5000, QChar(u'Ё'))}) {
        Form2->Edit1->setText(text);
        click(Form2->BitBtn1);
        ASSERT_TRUE(boxes.empty()) << boxes.back().text.toStdString();
        const std::string expected = scalar("select count(*) from student where Fname = " +
                                            quotedLiteral(text.toStdString()));
        EXPECT_EQ(std::to_string(DataModule3->ADOQuery1->RecordCount()), expected);
    }
    EXPECT_NE(scalar("select count(*) from student"), "0");
}

TEST_F(WindowSetTest, DetailGridsFollowTheCurrentStudentAfterASearch) {
    // The detail tables are opened before the search so that they follow the student it finds.
    DataModule3->ADOTable2->Open();
    DataModule3->ADOTable3->Open();
    click(Form2->RadioButton1);
    Form2->Edit1->setText("20571");
    click(Form2->BitBtn1);
    TADOTable& payments = *DataModule3->ADOTable3;
    ASSERT_EQ(std::to_string(payments.RecordCount()),
              scalar("select count(*) from Platej where Id_zach = 20571"));
    ASSERT_GT(payments.RecordCount(), 0);
    const int column = payments.FieldByName("Id_zach")->Index();
    // Each row of the payments grid must belong to the student that was found.
    for (int row = 0; row < payments.rowCount(); ++row)
        EXPECT_EQ(payments.rowDisplayText(row, column), "20571");
    EXPECT_EQ(std::to_string(DataModule3->ADOTable2->RecordCount()),
              scalar("select count(*) from Vselenie where Id_zach = 20571"));
}

// Room sorting: RadioButton3 opens the list by id_room, and a second click on RadioButton4 after
// the tick switches Korpus to descending. The current row is compared with min or max from the
// database.
TEST_F(WindowSetTest, SortButtonsCheckBoxAndPickingTwice) {
    Form2->PageControl1->setCurrentIndex(1);
    TADOQuery& rooms = *DataModule3->ADOQuery6;
    EXPECT_FALSE(rooms.Active());

    click(Form2->RadioButton3);
    EXPECT_EQ(rooms.SQL()[2], "ORDER BY id_room ASC");
    ASSERT_TRUE(rooms.Active());
    EXPECT_EQ(currentText(rooms, "id_room"), scalar("select min(id_room) from Room"));

    click(Form2->RadioButton4);
    EXPECT_EQ(rooms.SQL()[2], "ORDER BY Korpus ASC");
    // Ticking the box clears the choice of sort button but keeps the open list and its ORDER BY
    // line.
    click(Form2->CheckBox1); // ticked: nothing reloads, no button stays selected
    EXPECT_TRUE(rooms.Active());
    EXPECT_EQ(rooms.SQL()[2], "ORDER BY Korpus ASC");
    for (QRadioButton* r : {Form2->RadioButton3, Form2->RadioButton4, Form2->RadioButton5})
        EXPECT_FALSE(r->isChecked());

    click(Form2->RadioButton4);
    EXPECT_EQ(rooms.SQL()[2], "ORDER BY Korpus DESC");
    EXPECT_EQ(currentText(rooms, "Korpus"), scalar("select max(Korpus) from Room"));

    click(Form2->RadioButton5);
    EXPECT_EQ(rooms.SQL()[2], "ORDER BY Kol_mest DESC");
    rooms.Next();
    rooms.Next();
    // RecNo is still 3 after the two Next calls, which shows the list was not reopened.
    click(Form2->RadioButton5); // already selected: no reload
    EXPECT_EQ(rooms.RecNo(), 3);

    click(Form2->CheckBox1);
    click(Form2->CheckBox1);
    EXPECT_EQ(rooms.RecNo(), 3);
    EXPECT_EQ(rooms.SQL()[2], "ORDER BY Kol_mest DESC");
    EXPECT_FALSE(Form2->RadioButton5->isChecked());
}

// The main window on the SQLite catalog; the server's fixture below runs the
// same steps on PostgreSQL, reading its catalog through `read`.
class MainWindowOnCatalog : public WindowSetTest {
protected:
    // Virtual so that the shared steps check counts in whichever database the fixture connected.
    virtual std::string read(const std::string& sql) const { return scalar(sql); }
    void deletingAPaymentInThePaymentGrid();
};

class MainWindowOnServer : public MainWindowOnCatalog {
protected:
    // Skips when no PostgreSQL cluster is configured. The base setup runs before the catalog is
    // reset, and useCatalog then points the windows at the server.
    void SetUp() override {
        if (testsupport::testPgConninfo().empty())
            GTEST_SKIP() << "no PostgreSQL test cluster";
        WindowSetTest::SetUp();
        testsupport::resetPostgresCatalog();
        useCatalog(testsupport::postgresConnectionString());
    }
    std::string read(const std::string& sql) const override {
        return testsupport::queryScalarPostgres(sql);
    }
};

// Ctrl+Delete in the payments grid, under the one student a search found,
// with the operator's password given: "Cancel" keeps everything, "OK" takes
// exactly the current payment away, from the database and from the grid.
void MainWindowOnCatalog::deletingAPaymentInThePaymentGrid() {
    // The password comes first; without it the editing commands stay hidden and the visibility
    // assert below fails.
    whileModal(Form8, [this] {
        type(Form8->Edit1, "0917");
        click(Form8->Button1);
    });
    Form2->N2Click();
    ASSERT_TRUE(Form2->BitBtn4->isVisible());
    click(Form2->RadioButton1);
    Form2->Edit1->setText("20571");
    click(Form2->BitBtn1);
    DataModule3->ADOTable3->Open();
    TDBGrid* grid = Form2->DBGrid3;
    // Student 20571 has three payments in both catalogs; the month checks below depend on exactly
    // these three.
    ASSERT_EQ(grid->rowCount(), 3);
    const std::string payments = read("select count(*) from Platej");
    auto paid = [this](const char* month) {
        return read(std::string("select count(*) from Platej where Id_zach = 20571 and "
                                "Month_oplat = '") +
                    month + "'");
    };
    // Column 1 holds the month, given the column order listed here.
    const int month = 1; // Kashier_fname, Month_oplat, Date_platej, Summ
    // Lower-cased because the two databases report the column name in different letter case.
    ASSERT_EQ(grid->columnTitle(month).toLower(), "month_oplat"); // as each database names it
    grid->setFocus();
    // Down moves from the first payment to the second, the October one that is to be deleted.
    QTest::keyClick(grid, Qt::Key_Down);
    ASSERT_EQ(grid->cellText(grid->currentRow(), month), QStringLiteral("октябрь"));

    // answers gives the button the next message box returns. Cancel must leave the database count,
    // the grid rows and the current row unchanged.
    answers = {QMessageBox::Cancel};
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Delete record?");
    EXPECT_EQ(boxes[0].caption, "Confirm");
    EXPECT_EQ(boxes[0].icon, QMessageBox::Question);
    EXPECT_EQ(boxes[0].buttonTexts.value(QMessageBox::Ok), "OK");
    EXPECT_EQ(boxes[0].buttonTexts.value(QMessageBox::Cancel), "Cancel");
    EXPECT_EQ(read("select count(*) from Platej"), payments);
    EXPECT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(grid->cellText(grid->currentRow(), month), QStringLiteral("октябрь"));

    // OK removes only the October payment: September and November remain, the total drops by one,
    // and the student and the search result are untouched.
    answers = {QMessageBox::Ok};
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(paid("октябрь"), "0");
    EXPECT_EQ(paid("сентябрь"), "1");
    EXPECT_EQ(paid("ноябрь"), "1");
    EXPECT_EQ(std::stoi(read("select count(*) from Platej")), std::stoi(payments) - 1);
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->cellText(0, month), QStringLiteral("сентябрь"));
    EXPECT_EQ(grid->cellText(1, month), QStringLiteral("ноябрь"));
    EXPECT_EQ(read("select Fname from student where Id_zach = 20571"), "Петров");
    ASSERT_EQ(DataModule3->ADOQuery1->RecordCount(), 1);
    EXPECT_EQ(currentText(*DataModule3->ADOQuery1, "Id_zach"), "20571");
}

TEST_F(MainWindowOnCatalog, DeletingAPaymentInThePaymentGridAsksAndTakesOnlyThatRow) {
    deletingAPaymentInThePaymentGrid();
}

TEST_F(MainWindowOnServer, DeletingAPaymentInThePaymentGridAsksAndTakesOnlyThatRow) {
    deletingAPaymentInThePaymentGrid();
}

// PostgreSQL cannot turn "abc" into the integer record book, so its error text reaches the user in
// a Critical box. The query stays closed while the filter line keeps the text.
TEST_F(MainWindowOnServer, RecordBookTextTheDatabaseCannotConvertShowsItsMessage) {
    click(Form2->RadioButton1);
    Form2->Edit1->setText("abc");
    click(Form2->BitBtn1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "invalid input syntax for type integer: \"abc\"");
    EXPECT_EQ(boxes[0].icon, QMessageBox::Critical);
    EXPECT_FALSE(DataModule3->ADOQuery1->Active());
    EXPECT_EQ(DataModule3->ADOQuery1->SQL()[2], "where Id_zach='abc'");

    // The program goes on: the next search works.
    Form2->Edit1->setText("20571");
    click(Form2->BitBtn1);
    // After the failure the same query opens again for a valid record book.
    EXPECT_EQ(DataModule3->ADOQuery1->RecordCount(), 1);
}

TEST_F(WindowSetTest, PrintButtonRunsTheShippedReportAndLeavesTheListAsFound) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath("report.pdf");
    // Called when the report system is created: it skips the setup dialog and writes a PDF to the
    // temporary directory, so the test can read the output.
    Form2->ReportProject1.onSystemCreated = [pdf](TReportSystem& s) {
        s.ShowSetupDialog = false;
        s.ReportDest = TReportDest::rdFile;
        s.FileFormat = TReportFileFormat::ffPDF;
        s.OutputFileName = pdf;
    };
    click(Form2->BitBtn3);
    // The whole list is open from BitBtn3; moving by 4 from the first row puts the cursor on row
    // 5, where it must be again after printing.
    DataModule3->ADOQuery1->MoveBy(4);
    click(Form2->BitBtn7);
    // The stream only runs on failure, so boxes[0] is read only when the list is not empty.
    ASSERT_TRUE(boxes.empty()) << boxes[0].text.toStdString();
    EXPECT_EQ(DataModule3->ADOQuery1->RecNo(), 5);
    EXPECT_FALSE(DataModule3->ADOTable3->Active());

    // The report must hold the search test's students, apostrophe and Cyrillic included.
    const QString text = testsupport::pdfText(pdf);
    EXPECT_TRUE(text.contains("Петров")) << text.left(300).toStdString();
    EXPECT_TRUE(text.contains("O'Neil"));
    EXPECT_TRUE(text.contains("20571"));
}

TEST_F(WindowSetTest, RightClickOpensTheContextMenuExceptInTextBoxes) {
    // Sends a synthetic mouse context-menu event at (5, 5). The zero-delay timer fires inside the
    // popup's own loop, or during the processEvents call when no loop runs, and records and closes
    // whatever popup is active.
    auto menuOn = [](QWidget* target) {
        QWidget* shown = nullptr;
        QTimer::singleShot(0, [&shown] {
            shown = QApplication::activePopupWidget();
            if (shown)
                shown->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                target->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(target, &event);
        QCoreApplication::processEvents();
        return shown;
    };
    for (QWidget* target :
         std::initializer_list<QWidget*>{Form2->BitBtn1, Form2->RadioButton1, Form2->Label1,
                                         Form2->DBGrid1, Form2->RadioGroup1, Form2->TabSheet1})
        EXPECT_EQ(menuOn(target), Form2->PopupMenu1) << target->objectName().toStdString();
    // An edit box shows its own edit menu, or none, but never the window's popup menu.
    EXPECT_NE(menuOn(Form2->Edit1), Form2->PopupMenu1);
}

/*
 * Builds the shared fixtures for the control tests: a temporary SQLite student catalog with
 * generated rows, bound through a connection, a query and a data source, plus helpers that show an
 * active window and send keys. Each key event looks up the focused widget again, so if focus moves
 * partway through typing, the remaining keys go to the new owner.
 */
#include "tests/controls/ControlsFixture.h"

#include "tests/support/Catalogs.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace controlstest {

StudentData::StudentData(int students) : path(testsupport::makeTempSqliteCatalog(false)) {
    // Names and Kurs repeat every five rows: i = 5 gives Id_zach 106, Петров and Kurs 1.
    static const char* names[] = {"Петров", "Иванова", "Сидоров", "Орлов", "Козлова"};
    std::string sql;
    for (int i = 0; i < students; ++i) {
        sql += "insert into student(Id_zach, Fname, Lname, Fakultet, Kurs) values (" +
               std::to_string(101 + i) + ", '" + names[i % 5] + "', 'Имя" + std::to_string(i) +
               "', 'Экономический', " + std::to_string(1 + i % 5) + ");\n";
    }
    // With zero students nothing runs, and the table stays empty.
    if (!sql.empty())
        testsupport::execSqlite(path, sql);
    connection.setConnectionString(testsupport::sqliteConnectionString(path));
    query.setConnection(&connection);
    // The third line is left empty so setWhere can fill it with a filter.
    query.SQL().assignDeclared({"select *", "from student", ""});
    source.setDataSet(&query);
}

void StudentData::setWhere(const std::string& where) {
    // Index 2 is the empty third line from the constructor's query text.
    query.SQL().setLine(2, where);
}

int StudentData::databaseRows() const {
    return std::stoi(testsupport::queryScalarSqlite(path, "select count(*) from student"));
}

std::unique_ptr<QWidget> makeShownWindow(QSize size) {
    auto window = std::make_unique<QWidget>();
    window->resize(size);
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window.get());
    // Keys and focus go to the active window only: an inactive one would
    // make the test fail later for a reason that has nothing to do with it.
    if (!QTest::qWaitForWindowActive(window.get()))
        ADD_FAILURE() << "the test window never became active";
    return window;
}

QWidget* focused(QWidget* fallback) {
    QWidget* w = QApplication::focusWidget();
    return w ? w : fallback;
}

void typeText(QWidget* fallback, const QString& text) {
    for (QChar ch : text) {
        // The key code comes from the upper-cased character, and the text carries the character as
        // typed.
        const auto key = Qt::Key(ch.toUpper().unicode());
        QTest::sendKeyEvent(QTest::Press, focused(fallback), key, QString(ch), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, focused(fallback), key, QString(ch), Qt::NoModifier);
    }
}

void press(QWidget* fallback, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(focused(fallback), key, modifiers);
}

} // namespace controlstest

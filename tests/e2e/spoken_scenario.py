"""What a blind operator hears: the program driven by keyboard alone while
the screen reader runs, and each step checked against the words the reader
says. The reader's speech is read from its log (screen_reader.py), the keys
go to the X server (keyboard.py). Run by run-e2e like scenario.py.

Each step waits for its words with a bound; a step that cannot be heard
fails with what the reader said instead.
"""
import argparse
import os
import signal
import subprocess
import sys
import tempfile
import shutil
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pyatspi  # noqa: E402

import keyboard  # noqa: E402
from atspi_driver import (Program, ScenarioError, find_all, named, showing,  # noqa: E402
                          wait_for)
from screen_reader import ScreenReader  # noqa: E402
from xwindows import close_window, display_ready  # noqa: E402

TITLE = "База данных общежития"
WRONG_PASSWORD = "1234"
PASSWORD = "0917"
SURNAME = "Петров"
# The first line of every page of the shipped report.
REPORT_HEADING = "Студенты общежития и их платежи"
PAYMENT = {"month": "март", "cashier": "Касса 2", "sum": "1500"}


def keys(*names):
    return lambda: keyboard.key(*names)


def typed(text):
    return lambda: keyboard.type_text(text)


class SpokenScenario:
    def __init__(self, args):
        self.args = args
        self.started = time.monotonic()
        self.work = tempfile.mkdtemp(prefix="zemt-spoken.")
        self.reader = ScreenReader(self.work, args.artifacts)
        self.process = None
        self.ui = None

    def log(self, text):
        print(f"[{time.monotonic() - self.started:6.1f}s] {text}", flush=True)

    def sql_value(self, query):
        out = subprocess.run(["sqlite3", "-batch", "-noheader", "-cmd", ".timeout 5000",
                              self.args.catalog, query],
                             check=True, timeout=30, capture_output=True, text=True)
        return out.stdout.strip()

    def type_into(self, field, text, attempts=3):
        """Types into the focused field until the field reads the text. Typed
        characters outside the keyboard's layout are put on a spare key one by
        one, and now and then the program reads a key just as it is changed:
        then the operator selects what is there and types it again."""
        for _ in range(attempts):
            keyboard.key("ctrl+a")
            keyboard.type_text(text)
            try:
                wait_for(f'"{text}" typed into "{field.name}"',
                         lambda: field.queryText().getText(0, -1) == text, timeout=5)
                return
            except ScenarioError:
                self.log(f'"{field.name}" reads {field.queryText().getText(0, -1)!r}: typed again')
        raise ScenarioError(f'"{text}" could not be typed into "{field.name}"')

    def step(self, what, action, words, silent=(), timeout=10.0):
        """Runs an action (keys) and waits until the reader has said every
        word; none of the `silent` texts may be among what it said."""
        self.reader.mark()
        if action:
            action()
        try:
            said = self.reader.wait_for(words, timeout)
        except ScenarioError:
            said = " | ".join(self.reader.since_mark())
            if not any(text in said for text in silent):
                raise
        for text in silent:
            if text in said:
                raise ScenarioError(f"{what}: the screen reader said {text!r}: {said!r}")
        self.log(f"{what}: {said}")
        return said

    # ---- the run ---------------------------------------------------------

    def start(self):
        wait_for(f"the X display {os.environ.get('DISPLAY')}", display_ready, timeout=20)
        self.reader.start()
        self.log("the screen reader is on")
        log = open(os.path.join(self.args.artifacts, "program.log"), "w")
        self.process = subprocess.Popen([self.args.program], cwd=self.args.artifacts,
                                        stdout=log, stderr=subprocess.STDOUT,
                                        stdin=subprocess.DEVNULL)
        with open(self.args.pid_file, "w") as f:
            f.write(str(self.process.pid))
        self.ui = Program(self.process)

    def main_window(self):
        self.step("the main window", None, [f"{TITLE} frame", "Основная page tab list"],
                  timeout=30)
        self.main = self.ui.window(TITLE, where=lambda w: bool(
            find_all(w, named("Основная", pyatspi.ROLE_PAGE_TAB))))

    def menus(self):
        # From the student grid, whose current cell the reader says again.
        first = find_all(self.main, named("Ввести пароль", pyatspi.ROLE_MENU_ITEM))[0]
        self.step("F10 opens the first menu", keys("F10"), ["Главное меню"])
        wait_for("the first menu open", lambda: showing(first))
        # One Escape closes the menu, the next leaves the menu bar; a key
        # typed ahead while the menu closes would be lost.
        keyboard.key("Escape")
        wait_for("the first menu closed", lambda: not showing(first))
        self.step("Escape leaves the menu bar", keys("Escape"), ["Студенты", "table with"])

    def search(self):
        # No search mode is chosen at first, and a radio button that is not
        # chosen is no Tab stop: the mode is the one thing chosen over the bus.
        self.ui.press(self.ui.control(self.main, "По фамилии", pyatspi.ROLE_RADIO_BUTTON))
        count = self.sql_value(f"select count(*) from student where Fname = '{SURNAME}'")
        self.step("Tab to the chosen search mode", keys("Tab"), ["По фамилии"])
        self.step("Tab to the search text", keys("Tab"), ["Текст поиска text"])
        self.type_into(self.ui.control(self.main, "Текст поиска", pyatspi.ROLE_TEXT), SURNAME)
        self.step("Tab to the search button", keys("Tab"),
                  ["Поиск push button", "Поиск по заданному критерию"])
        keyboard.key("space")
        students = self.ui.grid(self.main, "Студенты")
        wait_for(f"the {count} students named {SURNAME} in the grid",
                 lambda: students.nRows == int(count))
        # Keys typed ahead: the reader speaks only where the focus ends.
        self.step("Tab on to the grid", keys("Tab", "Tab", "Tab"),
                  ["Студенты", f"table with {count} rows", SURNAME])

    def whole_list_and_moves(self):
        count = self.sql_value("select count(*) from student")
        first, second = [r.split("|") for r in self.sql_value(
            "select Id_zach, Fname, Lname, Fakultet, Kurs from student "
            "order by Id_zach limit 2").splitlines()]
        self.step("back to the whole-list button", keys("ctrl+shift+Tab", "shift+Tab"),
                  ["Весь список push button", "Открыть весь список студентов"])
        keyboard.key("space")
        students = self.ui.grid(self.main, "Студенты")
        wait_for("every student in the grid", lambda: students.nRows == int(count))
        self.step("Tab on to the grid", keys("Tab", "Tab"), ["Студенты", f"table with {count} rows"])
        self.step("Down reads the next row", keys("Down"), second[:2])
        self.step("Right says the column and its cell", keys("Right"),
                  [f"Fname column header {second[1]}"])
        self.step("End goes to the last column", keys("End"), [f"Kurs column header {second[4]}"])
        self.step("Left", keys("Left"), [f"Fakultet column header {second[3]}"])
        self.step("Home goes to the first column", keys("Home"),
                  [f"Id_zach column header {second[0]}"])
        self.step("Up reads the row above", keys("Up"), first[:2])

    def password(self):
        digits = [c for c in WRONG_PASSWORD + PASSWORD]
        self.step("the main menu by keyboard", keys("F10", "Return"), ["Ввести пароль"])
        self.step("the password window", keys("Return"),
                  ["Введите пароль dialog", "Пароль password text"])
        self.step("a wrong password is typed: the reader says no digit",
                  typed(WRONG_PASSWORD), ["*"], silent=digits)
        self.step("Tab to ОК", keys("Tab"), ["ОК push button"])
        self.step("ОК: the wrong-password box is read", keys("space"),
                  ["alert", "Не правильный пароль! Повторите попытку!", "OK push button"])
        self.step("OK closes the box", keys("space"), ["Введите пароль dialog"])
        self.step("back to the password", keys("shift+Tab"), ["Пароль password text"])
        self.step("the right password is typed: the reader says no digit",
                  lambda: (keyboard.key("ctrl+a"), keyboard.type_text(PASSWORD)), ["*"],
                  silent=digits)
        self.step("ОК: the window closes", keys("Tab", "space"), [f"{TITLE} frame"])

    def payment(self):
        students = self.sql_value("select count(*) from student")
        self.step("back to the payment button",
                  keys("ctrl+shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab"),
                  ["Добавить платеж push button"])
        self.step("the payment dialog opens on its student grid", keys("space"),
                  ["Добавление платежа", "Выберите студента", f"table with {students} rows"])
        self.step("Ctrl+Tab leaves the grid for the month", keys("ctrl+Tab"),
                  ["editable combo box"])
        dialog = self.ui.window("Добавление платежа")
        month = find_all(dialog, lambda a: a.getRole() == pyatspi.ROLE_COMBO_BOX)[0]
        self.type_into(find_all(month, lambda a: a.getRole() == pyatspi.ROLE_TEXT)[0],
                       PAYMENT["month"])
        self.step("Tab to the sum", keys("Tab"), ["Сумма оплаты text"])
        keyboard.type_text("abc")
        self.step("Tab to the add button", keys("Tab"), ["Добавить push button"])
        self.step("a bad sum is refused and the error read", keys("space"),
                  ["alert", "Platej.Summ", "OK push button"])
        self.step("OK closes the box", keys("space"), ["Добавление платежа", "Добавить push button"])
        self.step("Tab to the cashier", keys("Tab"), ["Кассир text"])
        self.type_into(self.ui.control(dialog, "Кассир", pyatspi.ROLE_TEXT), PAYMENT["cashier"])
        self.step("round to the sum again", keys("Tab", "ctrl+Tab", "Tab"), ["Сумма оплаты text"])
        keyboard.key("ctrl+a")
        keyboard.type_text(PAYMENT["sum"])
        self.step("the add button records the payment", keys("Tab", "space"), [f"{TITLE} frame"])
        wait_for("the payment in the catalog", lambda: self.sql_value(
            f"select Summ from Platej where Kashier_fname = '{PAYMENT['cashier']}' "
            f"and Month_oplat = '{PAYMENT['month']}'") == "1500.0")

    def check_in(self):
        self.step("Tab to the check-in button", keys("Tab", "Tab"),
                  ["Добавить студента push button", "Для заселения нового студента"])
        self.step("the check-in dialog opens on its student grid", keys("space"),
                  ["Добавление студента", "Студенты", "table with"])
        self.step("Ctrl+Tab leaves the grid", keys("ctrl+Tab"),
                  ["Заселить в пустую push button", "Заселить в пустую комнату"])
        self.step("Tab to the second check-in button", keys("Tab"),
                  ["Заселить push button", "Поселить на свободное место в комнате"])
        self.step("Tab to the rooms with free places", keys("Tab"),
                  ["Не заполненные комнаты", "table with"])
        # The window manager's Alt+F4: Xvfb runs none, so its message is sent.
        close_window("Добавление студента")
        self.step("the dialog closed", None, [f"{TITLE} frame", "Добавить студента push button"])

    def rooms(self):
        count = self.sql_value("select count(*) from Room")
        self.step("back to the pages", keys(*["shift+Tab"] * 6), ["Основная page tab list"])
        self.step("Right: the rooms page", keys("Right"), ["Оснащение комнат page tab"])
        # As for the search: no sort is chosen at first, so none is a Tab stop.
        self.ui.press(self.ui.control(self.main, "По количеству мест", pyatspi.ROLE_RADIO_BUTTON))
        rooms = self.ui.grid(self.main, "Комнаты")
        wait_for(f"{count} rooms in the grid", lambda: rooms.nRows == int(count))
        fewest = self.sql_value("select id_room from Room order by Kol_mest, id_room limit 1")
        self.step("Tab: the rooms sorted by places", keys("Tab"),
                  ["Комнаты", f"table with {count} rows", f"{fewest}."])
        self.step("on to the chosen sort", keys("ctrl+Tab", "ctrl+Tab"),
                  ["По количеству мест", "selected radio button"])
        self.step("Tab to the descending box", keys("Tab"), ["По убыванию check box not checked"])

    def chart(self):
        self.step("Tab to the chart button", keys("Tab"),
                  ["Диаграмма push button", "Открыть диаграмму"])
        bars = [r.split("|") for r in self.sql_value(
            "select id_room, Kol_mest from Room order by Kol_mest, id_room limit 2").splitlines()]
        # The chart has the focus: its title, then its first bar, room and
        # places, each said on its own.
        self.step("the chart window", keys("space"),
                  ["Диаграмма dialog", "Кол-во мест в комнатах", f"{bars[0][0]}. | {bars[0][1]}."])
        self.step("Down: the next bar", keys("Down"), [f"{bars[1][0]}. | {bars[1][1]}."])
        self.step("Tab to its close button", keys("Tab"), ["Закрыть push button"])
        self.step("the chart window closes", keys("space"),
                  [f"{TITLE} frame", "Диаграмма push button"])

    def report(self):
        # Out of a grid only Ctrl+Shift+Tab goes back: Shift+Tab moves between its cells.
        self.step("back to the pages",
                  keys("shift+Tab", "shift+Tab", "shift+Tab", "ctrl+shift+Tab", "ctrl+shift+Tab"),
                  ["Оснащение комнат page tab list"])
        self.step("Left: the main page", keys("Left"), ["Основная page tab"])
        self.step("on to the report button", keys(*["Tab"] * 8),
                  ["Распечатать отчет push button"])
        self.step("the output options", keys("space"),
                  ["Output Options dialog", "Output page tab list"], timeout=60)
        self.step("Enter: the preview", keys("Return"),
                         ["Report Preview dialog", "Page 1 of", "Page number text"], timeout=60)
        self.step("Tab to the zoom", keys("Tab"), ["Zoom percent text"])
        # The reader reads the line at the page's start: the report's heading.
        self.step("Tab to the page: its text is read", keys("Tab"),
                  ["Page 1", "document", REPORT_HEADING[:-2]])


    def close(self):
        self.reader.stop()
        if self.process and self.process.poll() is None:
            self.process.kill()
            self.process.wait(timeout=10)
        shutil.rmtree(self.work, ignore_errors=True)

    def run(self):
        try:
            self.start()
            self.main_window()
            self.search()
            self.whole_list_and_moves()
            self.menus()
            self.password()
            self.payment()
            self.check_in()
            self.rooms()
            self.chart()
            self.report()
        finally:
            self.close()


def main():
    parser = argparse.ArgumentParser()
    for option in ("--program", "--catalog", "--artifacts", "--pid-file"):
        parser.add_argument(option, required=True)
    args = parser.parse_args()
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("the scenario's time ran out"))
    scenario = SpokenScenario(args)
    try:
        scenario.run()
    except ScenarioError as error:
        scenario.log(f"FAILED: {error}")
        return 1
    scenario.log("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())

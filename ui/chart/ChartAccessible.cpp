/*
 * Presents the bar chart to assistive technology as a read-only table with a room column and a
 * places column, one row per bar of the chart's first series. ChartAccessible answers the table
 * questions and builds ChartCellAccessible cells through makeCell, and both read the chart live,
 * so nothing is cached between calls. The factory is installed once per process, and the notify
 * functions send the reset, rename and focus events that keep a screen reader in step with the
 * chart.
 */
#include "ui/chart/ChartAccessible.h"

#include "shell/AccessibleTable.h"
#include "ui/chart/ChartFormat.h"
#include "ui/chart/TBarSeries.h"
#include "ui/chart/TDBChart.h"

#include <mutex>

namespace {

constexpr int kRoomColumn = 0;
constexpr int kPlacesColumn = 1;
constexpr int kColumns = 2;

/// The series the chart draws (its first), or nullptr.
const TBarSeries* shownSeries(const TDBChart* chart) {
    // Only the first series is read, matching what the chart paints.
    return chart && chart->SeriesCount() > 0 ? chart->Series(0) : nullptr;
}

int barCount(const TDBChart* chart) {
    const TBarSeries* series = shownSeries(chart);
    return series ? series->Count() : 0;
}

QString columnTitle(int column) {
    return column == kRoomColumn ? QStringLiteral("Комната") : QStringLiteral("Кол-во мест");
}

/// The text of a bar's cell: the room, or its places (empty when the room
/// has no place count, as no bar is drawn for it).
QString barText(const TDBChart* chart, int row, int column) {
    // Callers check the row against barCount first, which is 0 when there is no series, so the
    // series exists here.
    const TChartValue& point = shownSeries(chart)->point(row);
    if (column == kRoomColumn)
        return QString::fromStdString(point.label);
    return point.isNull ? QString() : formatChartValue(point.y);
}

TDBChart* asChart(QWidget* widget) {
    return static_cast<TDBChart*>(widget);
}

/// One cell of a bar's row, or a column title when row is -1.
class ChartCellAccessible : public AccessibleTableCell {
public:
    using AccessibleTableCell::AccessibleTableCell;

    TDBChart* chart() const { return asChart(widget_.data()); }

    bool isValid() const override {
        // Row -1 passes because it is below any count, so header cells stay valid even with zero
        // bars, while bar rows need row < barCount.
        return chart() && column_ >= 0 && column_ < kColumns && row_ < barCount(chart());
    }
    QString text(QAccessible::Text t) const override {
        if (!isValid() || (t != QAccessible::Name && t != QAccessible::Value))
            return {};
        return row_ < 0 ? columnTitle(column_) : barText(chart(), row_, column_);
    }
    void setText(QAccessible::Text, const QString&) override {}
    // The bars are drawn, not laid out as widgets: a cell stands for the chart's area.
    QRect rect() const override {
        if (!isValid())
            return {};
        // Every cell reports the whole chart rectangle in screen coordinates.
        return QRect(chart()->mapToGlobal(QPoint(0, 0)), chart()->size());
    }
    QAccessible::State state() const override {
        QAccessible::State s;
        s.invalid = !isValid();
        s.readOnly = true;
        s.invisible = !chart() || !chart()->isVisible();
        if (row_ >= 0 && isValid()) {
            s.focusable = true;
            s.selectable = true;
            s.selected = isSelected();
            // A cell counts as focused only when it is the current bar and the chart itself holds
            // the keyboard focus.
            s.focused = s.selected && chart()->hasFocus();
        }
        return s;
    }
    /// The keyboard's bar is the selected row.
    bool isSelected() const override {
        return row_ >= 0 && isValid() && row_ == chart()->currentBar();
    }
};

/// The chart as a read-only table named by its title: the two column titles,
/// then each bar's room and places, row by row.
class ChartAccessible : public AccessibleTable {
public:
    explicit ChartAccessible(TDBChart* chart) : AccessibleTable(chart) {}

    TDBChart* chart() const { return asChart(widget()); }

    QString text(QAccessible::Text t) const override {
        // A name set on the widget wins over the title.
        if (t != QAccessible::Name || !chart()->accessibleName().isEmpty())
            return AccessibleTable::text(t);
        QStringList lines = chart()->titleText();
        lines.removeAll(QString());
        // Empty title lines are dropped before joining, so {"Rooms", "", "Floor 2"} reads "Rooms
        // Floor 2".
        return lines.join(QLatin1Char(' '));
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override {
        // Guarded by rowCount because currentBar returns 0 even with no bars, and row 0 would then
        // be an invalid cell.
        return rowCount() > 0 ? cellInterface(chart()->currentBar(), kRoomColumn) : nullptr;
    }

    // Table.
    QString columnDescription(int column) const override {
        return column >= 0 && column < kColumns ? columnTitle(column) : QString();
    }
    QString rowDescription(int row) const override {
        return row >= 0 && row < rowCount() ? barText(chart(), row, kRoomColumn) : QString();
    }
    int columnCount() const override { return kColumns; }
    int rowCount() const override { return barCount(chart()); }

protected:
    AccessibleTableCell* makeCell(int row, int column) const override {
        return new ChartCellAccessible(chart(), row, column);
    }
};

QAccessibleInterface* chartFactory(const QString& className, QObject* object) {
    // The match is on the class name string, so the static_cast relies on that name belonging to
    // TDBChart.
    if (className == QLatin1String("TDBChart") && object && object->isWidgetType())
        return new ChartAccessible(static_cast<TDBChart*>(object));
    return nullptr;
}

} // namespace

void installChartAccessibility() {
    static std::once_flag once;
    // Each chart's constructor calls this, and call_once keeps the factory from being installed
    // more than once.
    std::call_once(once, [] { QAccessible::installFactory(chartFactory); });
}

void notifyChartBarsChanged(TDBChart* chart) {
    // Skipped when no assistive client is listening, so the event is never built.
    if (!QAccessible::isActive())
        return;
    // A model reset makes clients drop all rows and read them again.
    QAccessibleTableModelChangeEvent reset(chart, QAccessibleTableModelChangeEvent::ModelReset);
    QAccessible::updateAccessibility(&reset);
}

void notifyChartTitleChanged(TDBChart* chart) {
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent named(chart, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
}

void notifyChartCurrentBar(TDBChart* chart) {
    // With no bars there is no cell to focus.
    if (!QAccessible::isActive() || barCount(chart) == 0)
        return;
    // The chart's interface is cast to AccessibleTable, and a null result from the cast skips the
    // event.
    auto* table = dynamic_cast<AccessibleTable*>(QAccessible::queryAccessibleInterface(chart));
    if (QAccessibleInterface* bar =
            table ? table->cellInterface(chart->currentBar(), kRoomColumn) : nullptr) {
        QAccessibleEvent focus(bar, QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    }
}

/*
 * Keeps each connection in a process-wide list from construction to destruction, so
 * findReportConnection can find it by name. Open saves what a run changes on the data set, and
 * Restore puts it back. The calls in between (First, Next, Eof, GetRow) read rows and skip those
 * that fail the conditions SetFilter stored after Open.
 */
#include "report/data/ReportDataConnection.h"
#include "report/model/ReportErrors.h"

#include <algorithm>

namespace {

std::vector<TReportDataSetConnection*>& registry() {
    static std::vector<TReportDataSetConnection*> connections;
    return connections;
}

} // namespace

// A linear, case-insensitive search; when two connections share a name, the one registered first
// wins.
TReportDataSetConnection* findReportConnection(const QString& name) {
    for (TReportDataSetConnection* c : registry())
        if (c->name().compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

TReportDataSetConnection::TReportDataSetConnection(QString name, TReportDataAccess* dataSet)
    : m_name(std::move(name)), m_dataSet(dataSet) {
    registry().push_back(this);
}

TReportDataSetConnection::~TReportDataSetConnection() {
    try {
        Restore();
    } catch (...) {
        // A destructor cannot report; the data set keeps whatever state it has.
    }
    auto& list = registry();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

TReportDataAccess& TReportDataSetConnection::dataSet() const {
    // Open calls this before its m_opened check, so an unassigned data set throws even from a
    // connection that is already open.
    if (!m_dataSet)
        throw EReportError(QStringLiteral("%1: no data set is assigned").arg(m_name).toStdString());
    return *m_dataSet;
}

void TReportDataSetConnection::Open() {
    TReportDataAccess& ds = dataSet();
    // A second Open without Restore changes nothing, so the state saved by the first is kept.
    if (m_opened)
        return;
    m_wasActive = ds.active();
    // The bookmark is taken before anything moves the data set, so Restore can return to the row
    // it was on.
    if (m_wasActive)
        m_bookmark = ds.takeBookmark();
    ds.disableControls();
    m_savedFilter = ds.filter();
    m_savedFiltered = ds.filtered();
    // Comes after disableControls, as the interface requires; endReportRead is called before
    // enableControls both at Restore and on a failed open.
    ds.beginReportRead();
    if (!m_wasActive) {
        try {
            ds.open();
            ds.first();
        } catch (...) {
            // Nothing was opened, so give the bound controls back before the
            // error goes on: otherwise grids would stop following for good.
            ds.endReportRead();
            ds.enableControls();
            throw;
        }
    }
    m_opened = true;
    m_firstEofQuestion = true;
    m_noRowPasses = false;
    // Conditions from an earlier run are dropped, so SetFilter only takes effect when it is called
    // after Open.
    m_conditions.clear();
    m_conditionFields.clear();
}

void TReportDataSetConnection::First() {
    dataSet().first();
    skipFailingRows();
    // True when the skip ran to the end without stopping on a passing row; Eof's first answer uses
    // it.
    m_noRowPasses = !m_conditions.empty() && dataSet().eof() && !rowPasses();
}

void TReportDataSetConnection::Next() {
    dataSet().next();
    skipFailingRows();
}

bool TReportDataSetConnection::Eof() {
    // Only the first question after Open uses isEmpty and the filter result; a later First does
    // not reset this, so its loop gets eof directly.
    if (m_firstEofQuestion) {
        m_firstEofQuestion = false;
        return dataSet().isEmpty() || m_noRowPasses;
    }
    return dataSet().eof();
}

std::vector<TReportColumn> TReportDataSetConnection::GetCols() const {
    std::vector<TReportColumn> cols;
    for (const TReportFieldInfo& f : dataSet().fields()) {
        TReportColumn c;
        c.name = f.name;
        c.dataType = reportDataType(f.type);
        // The label stays empty when it equals the name, as TReportColumn expects.
        if (f.displayLabel != f.name)
            c.displayLabel = f.displayLabel;
        c.size = f.size;
        cols.push_back(c);
    }
    return cols;
}

std::vector<TReportValue>
TReportDataSetConnection::GetRow(const std::vector<bool>& requested) const {
    TReportDataAccess& ds = dataSet();
    const int n = ds.fieldCount();
    std::vector<TReportValue> row(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        // An empty request means every field; a field past the end of a non-empty request is not
        // wanted.
        const bool wanted =
            requested.empty() || (size_t(i) < requested.size() && requested[size_t(i)]);
        // Unwanted and null fields keep the default entry: null, with no value and no text.
        if (!wanted || ds.isNull(i))
            continue;
        row[size_t(i)].null = false;
        row[size_t(i)].value = ds.value(i);
        row[size_t(i)].text = ds.displayText(i);
    }
    return row;
}

void TReportDataSetConnection::SetFilter(std::vector<TReportFilterCondition> conditions) {
    // The conditions are not kept either, so First and Next skip no rows.
    if (!LocalFilter)
        return; // nothing else is offered: the data set's own filter stays untouched
    // Every field name is resolved to an index before anything is stored, so an unknown field
    // throws and leaves the earlier conditions in place.
    const std::vector<TReportFieldInfo> fields = dataSet().fields();
    std::vector<int> indexes;
    for (const TReportFilterCondition& c : conditions) {
        auto it = std::find_if(fields.begin(), fields.end(), [&](const TReportFieldInfo& f) {
            return f.name.compare(c.field, Qt::CaseInsensitive) == 0;
        });
        if (it == fields.end())
            throw EReportError(QStringLiteral("%1: Field '%2' not found")
                                   .arg(dataSet().name(), c.field)
                                   .toStdString());
        indexes.push_back(int(it - fields.begin()));
    }
    m_conditions = std::move(conditions);
    m_conditionFields = std::move(indexes);
}

bool TReportDataSetConnection::rowPasses() const {
    const TReportDataAccess& ds = dataSet();
    if (ds.isEmpty())
        return false;
    for (size_t i = 0; i < m_conditions.size(); ++i) {
        const int field = m_conditionFields[i];
        // The display text must match exactly, case included, and a null field fails every
        // condition.
        if (ds.isNull(field) || ds.displayText(field) != m_conditions[i].value)
            return false;
    }
    return true;
}

void TReportDataSetConnection::skipFailingRows() {
    if (m_conditions.empty())
        return;
    TReportDataAccess& ds = dataSet();
    // Stops at the first passing row or at the end.
    while (!ds.eof() && !rowPasses())
        ds.next();
}

void TReportDataSetConnection::Restore() {
    if (!m_opened)
        return;
    // Cleared first, so a Restore that throws partway is not repeated by a later call or by the
    // destructor.
    m_opened = false;
    m_conditions.clear();
    m_conditionFields.clear();
    TReportDataAccess& ds = dataSet();
    // A data set that was open before the run is reopened if the run closed it; one that was
    // closed before is closed again.
    if (m_wasActive && !ds.active())
        ds.open();
    else if (!m_wasActive)
        ds.close();
    ds.endReportRead();
    ds.enableControls();
    // The saved filter is back in force before the bookmark is used, so the return happens within
    // the same filtered rows.
    ds.setFilter(m_savedFilter);
    ds.setFiltered(m_savedFiltered);
    if (m_wasActive) {
        ds.gotoBookmark(m_bookmark);
        ds.freeBookmark(m_bookmark);
        // The freed handle is emptied so that it cannot be used again.
        m_bookmark.reset();
    }
}

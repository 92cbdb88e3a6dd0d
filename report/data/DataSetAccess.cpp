/*
 * Wraps one TDataSet for the report engine: every call goes through ds(), which throws
 * EReportError when no data set is attached. Field metadata and values come back as Qt types, and
 * bookmarks travel as std::any holding TBookmark. beginReportRead and endReportRead share
 * m_detached and m_detachedMaster, so they must be called as a pair: the first unhooks a detail
 * table from its master, the second hooks it back.
 */
#include "report/data/DataSetAccess.h"
#include "report/model/ReportErrors.h"

#include "data/dataset/TADOTable.h"
#include "data/dataset/TDataSet.h"
#include "data/dataset/TField.h"

#include <QDateTime>

namespace {

// Each data-layer type has a report type of the same name; ftUnknown, and any value outside the
// listed cases, falls through to TReportFieldType::ftUnknown.
TReportFieldType reportFieldType(TFieldType type) {
    switch (type) {
    case TFieldType::ftString:
        return TReportFieldType::ftString;
    case TFieldType::ftInteger:
        return TReportFieldType::ftInteger;
    case TFieldType::ftBoolean:
        return TReportFieldType::ftBoolean;
    case TFieldType::ftFloat:
        return TReportFieldType::ftFloat;
    case TFieldType::ftBCD:
        return TReportFieldType::ftBCD;
    case TFieldType::ftDate:
        return TReportFieldType::ftDate;
    case TFieldType::ftTime:
        return TReportFieldType::ftTime;
    case TFieldType::ftDateTime:
        return TReportFieldType::ftDateTime;
    case TFieldType::ftBlob:
        return TReportFieldType::ftBlob;
    case TFieldType::ftUnknown:
        break;
    }
    return TReportFieldType::ftUnknown;
}

QString qstr(const std::string& s) {
    return QString::fromStdString(s);
}

} // namespace

// Every accessor below goes through here, so a missing data set becomes EReportError instead of a
// null dereference.
TDataSet& TDataSetAccess::ds() const {
    if (!m_dataSet)
        throw EReportError("The report data connection has no data set");
    return *m_dataSet;
}

QString TDataSetAccess::name() const {
    return qstr(ds().Name());
}
bool TDataSetAccess::active() const {
    return ds().Active();
}
void TDataSetAccess::open() {
    ds().Open();
}
// Closing first, then dropping retained rows, matches the run's ownership: the data set was opened
// for the run alone.
void TDataSetAccess::close() {
    ds().Close();
    // The run opened it for its own duration: nothing of it stays in memory.
    ds().dropRetainedRows();
}
void TDataSetAccess::first() {
    ds().First();
}
void TDataSetAccess::next() {
    ds().Next();
}
bool TDataSetAccess::eof() const {
    return ds().Eof();
}
bool TDataSetAccess::isEmpty() const {
    return ds().IsEmpty();
}
void TDataSetAccess::disableControls() {
    ds().DisableControls();
}
void TDataSetAccess::enableControls() {
    ds().EnableControls();
}

std::any TDataSetAccess::takeBookmark() {
    return ds().GetBookmark();
}

// A bookmark that holds no TBookmark, or one the data set no longer accepts, is ignored and the
// cursor stays where it is.
void TDataSetAccess::gotoBookmark(const std::any& bookmark) {
    if (const auto* b = std::any_cast<TBookmark>(&bookmark); b && ds().BookmarkValid(*b))
        ds().GotoBookmark(*b);
}

// Resetting the any makes a second free of the same bookmark do nothing.
void TDataSetAccess::freeBookmark(std::any& bookmark) {
    if (auto* b = std::any_cast<TBookmark>(&bookmark))
        ds().FreeBookmark(*b);
    bookmark.reset();
}

void TDataSetAccess::beginReportRead() {
    auto* table = dynamic_cast<TADOTable*>(&ds());
    // Only a TADOTable detail is detached. The m_detached check keeps a repeated call from
    // overwriting the saved master with the null it set.
    if (!table || !table->isDetail() || m_detached)
        return;
    m_detachedMaster = table->MasterSource();
    m_detached = true;
    table->setMasterSource(nullptr);
}

void TDataSetAccess::endReportRead() {
    if (!m_detached)
        return;
    m_detached = false;
    // The static_cast holds because m_detached is set only after the dynamic_cast to TADOTable
    // succeeded.
    static_cast<TADOTable&>(ds()).setMasterSource(m_detachedMaster);
    m_detachedMaster = nullptr;
}

QString TDataSetAccess::filter() const {
    return qstr(ds().Filter());
}
void TDataSetAccess::setFilter(const QString& filter) {
    ds().setFilter(filter.toStdString());
}
bool TDataSetAccess::filtered() const {
    return ds().Filtered();
}
void TDataSetAccess::setFiltered(bool filtered) {
    ds().setFiltered(filtered);
}

int TDataSetAccess::fieldCount() const {
    return ds().FieldCount();
}

std::vector<TReportFieldInfo> TDataSetAccess::fields() const {
    std::vector<TReportFieldInfo> out;
    for (int i = 0; i < ds().FieldCount(); ++i) {
        const TField* f = ds().Fields(i);
        out.push_back({qstr(f->FieldName()), qstr(f->DisplayName()), reportFieldType(f->DataType()),
                       f->Size()});
    }
    return out;
}

bool TDataSetAccess::isNull(int field) const {
    return ds().Fields(field)->IsNull();
}

QVariant TDataSetAccess::value(int field) const {
    const TField* f = ds().Fields(field);
    const Variant v = f->Value();
    // Blob fields always come back as raw bytes, whatever the variant's type.
    if (f->DataType() == TFieldType::ftBlob)
        return QByteArray::fromStdString(v.textValue());
    switch (v.type()) {
    case VarType::Null:
        return {};
    case VarType::Integer:
        return qint64(v.intValue());
    case VarType::Float:
        return v.floatValue();
    case VarType::Text:
        return qstr(v.textValue());
    case VarType::Boolean:
        return v.intValue() != 0;
    case VarType::Date:
        // The value counts days from 1970-01-01, so 1 gives 1970-01-02.
        return QDate(1970, 1, 1).addDays(v.intValue());
    case VarType::Time:
        // The value is in microseconds, so 90,000,000 becomes 90,000 ms, that is 00:01:30. Integer
        // division drops sub-millisecond digits.
        return QTime(0, 0).addMSecs(int(v.intValue() / 1000));
    case VarType::DateTime:
        return QDateTime(QDate(1970, 1, 1), QTime(0, 0)).addMSecs(v.intValue() / 1000);
    }
    return {};
}

QString TDataSetAccess::displayText(int field) const {
    return qstr(ds().Fields(field)->DisplayText());
}

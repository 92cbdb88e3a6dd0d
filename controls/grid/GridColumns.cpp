/*
 * Parses and formats the declared column list and lays the columns out against a data set. A
 * non-empty list gives fixed columns found by name; an empty list gives one column per field. A
 * column is as wide as its field's display width in digits, but never narrower than its title.
 * Resizing or moving changes the list, or otherwise the field.
 */
#include "controls/grid/GridColumns.h"

#include "data/dataset/TDataSet.h"
#include "data/dataset/TField.h"

#include <QFontMetrics>
#include <QStringList>
#include <algorithm>

namespace {

// Qt's metrics report no overhang for the fonts in use; the formulas keep
// the term so that the relation between characters and pixels stays visible.
constexpr int kOverhang = 0;

int titleWidth(const QString& title, const QFontMetrics& metrics) {
    // Four pixels of padding, the same as in the width from the field's characters.
    return metrics.horizontalAdvance(title) + 4;
}

QString fromStd(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

std::vector<ListedColumn> parseColumnList(const QString& text) {
    std::vector<ListedColumn> result;
    for (const QString& entry : text.split(QLatin1Char(';'))) {
        const QString item = entry.trimmed();
        if (item.isEmpty())
            continue;
        ListedColumn column;
        // The last colon splits off the width, so a name may itself contain colons.
        const int colon = item.lastIndexOf(QLatin1Char(':'));
        bool ok = false;
        // A colon at index 0 is no separator. 'Fakultet:96' gives Fakultet with width 96; ':96',
        // 'A:x' and 'A:0' keep the whole text as the name.
        const int width = colon > 0 ? item.mid(colon + 1).trimmed().toInt(&ok) : 0;
        if (ok && width > 0) {
            column.fieldName = item.left(colon).trimmed();
            column.width = width;
        } else {
            column.fieldName = item;
        }
        result.push_back(column);
    }
    return result;
}

QString formatColumnList(const std::vector<ListedColumn>& columns) {
    QStringList parts;
    for (const ListedColumn& c : columns)
        parts << (c.width > 0 ? c.fieldName + QLatin1Char(':') + QString::number(c.width)
                              : c.fieldName);
    return parts.join(QLatin1Char(';'));
}

int fieldColumnWidth(const TField& field, const QFontMetrics& metrics) {
    const int digit = metrics.horizontalAdvance(QLatin1Char('0'));
    // Example: display width 10 and a 7-pixel digit give 10*7 + 0 + 4 = 74 pixels.
    const int byChars = field.DisplayWidth() * (digit - kOverhang) + kOverhang + 4;
    return std::max(byChars, titleWidth(fromStd(field.DisplayName()), metrics));
}

int displayWidthForPixels(int pixels, const QFontMetrics& metrics) {
    const int average = std::max(1, metrics.averageCharWidth());
    // Rounds to the nearest count, at least 1. Example: 74 pixels with an average width of 7 give
    // (74+3-0-3)/7 = 10 characters.
    return std::max(1, (pixels + average / 2 - kOverhang - 3) / average);
}

void GridColumns::layout(const TDataSet* dataSet, const QFontMetrics& metrics) {
    columns_.clear();
    if (isDefaultList()) {
        if (!dataSet || dataSet->FieldCount() == 0) {
            // A missing or fieldless data set gives one empty column of the default width.
            columns_.push_back({QString(), nullptr, kDefaultWidth});
            return;
        }
        for (int i = 0; i < dataSet->FieldCount(); ++i) {
            TField* field = dataSet->Fields(i);
            columns_.push_back(
                {fromStd(field->DisplayName()), field, fieldColumnWidth(*field, metrics)});
        }
        return;
    }
    for (const ListedColumn& listed : listed_) {
        GridColumn column;
        // A name not found leaves the column without a field, titled by the listed name.
        column.field = dataSet ? dataSet->FindField(listed.fieldName.toStdString()) : nullptr;
        column.title = column.field ? fromStd(column.field->DisplayName()) : listed.fieldName;
        // A listed width wins; a column with neither a width nor a field keeps GridColumn's
        // default.
        if (listed.width > 0)
            column.width = listed.width;
        else if (column.field)
            column.width = fieldColumnWidth(*column.field, metrics);
        columns_.push_back(column);
    }
}

int GridColumns::indexOf(const TField* field) const {
    if (!field)
        return -1;
    for (int c = 0; c < count(); ++c) {
        if (columns_[static_cast<size_t>(c)].field == field)
            return c;
    }
    return -1;
}

bool GridColumns::resizeColumn(int index, int pixels, const QFontMetrics& metrics) {
    if (index < 0 || index >= count())
        return false;
    pixels = std::max(1, pixels);
    if (!isDefaultList()) {
        listed_.at(static_cast<size_t>(index)).width = pixels;
        return true;
    }
    // In a default list the field takes the width, and false tells the caller not to lay out
    // again.
    if (TField* field = at(index).field)
        field->setDisplayWidth(displayWidthForPixels(pixels, metrics));
    return false;
}

bool GridColumns::moveColumn(int from, int to) {
    if (from < 0 || from >= count() || to < 0 || to >= count() || from == to)
        return false;
    if (!isDefaultList()) {
        // The entry is copied before the erase, since erasing would invalidate a reference to it.
        ListedColumn moved = listed_.at(static_cast<size_t>(from));
        listed_.erase(listed_.begin() + from);
        listed_.insert(listed_.begin() + to, moved);
        return true;
    }
    // In a default list the field's index moves instead, and the result is false as in
    // resizeColumn.
    if (TField* field = at(from).field)
        field->setIndex(to);
    return false;
}

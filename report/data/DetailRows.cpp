/*
 * Stores detail rows as numbers into one table of distinct texts. It chains the rows of each key
 * through m_next, so a group is read from its first row by following next count times.
 */
#include "report/data/DetailRows.h"

namespace report {

DetailRows::DetailRows(std::vector<int> columns) : m_columns(std::move(columns)) {
    // Id 0 is the empty text, so empty cells need no table entry.
    m_texts.emplace_back();
    m_ids.insert(QString(), 0);
}

std::uint32_t DetailRows::intern(const QString& text) {
    if (text.isEmpty())
        return 0;
    const auto found = m_ids.constFind(text);
    if (found != m_ids.cend())
        return *found;
    // An id is the text's position in m_texts.
    const auto id = std::uint32_t(m_texts.size());
    m_texts.push_back(text);
    m_ids.insert(text, id);
    return id;
}

void DetailRows::add(const QString& key, const std::vector<QString>& texts) {
    // Rows are numbered in the order they are added; a row is linked into its group when the
    // group's next row arrives.
    const auto row = std::uint32_t(m_next.size());
    for (int column : m_columns)
        m_cells.push_back(intern(texts[size_t(column)]));
    m_next.push_back(0);
    // The key's text is the interned one, so the group table shares it.
    Group& group = m_groups[m_texts[intern(key)]];
    // Keys A, B, A give row 0 as A's first, then m_next[0] = 2, A's last = 2 and its count 2.
    if (group.count == 0)
        group.first = row;
    else
        m_next[group.last] = row;
    group.last = row;
    ++group.count;
}

const DetailRows::Group* DetailRows::find(const QString& key) const {
    const auto found = m_groups.constFind(key);
    return found == m_groups.cend() ? nullptr : &*found;
}

void DetailRows::read(std::uint32_t row, int columnCount, std::vector<QString>& texts) const {
    texts.assign(size_t(columnCount), QString());
    // With kept columns {1, 4}, row 3's ids sit at m_cells[6] and m_cells[7].
    const size_t base = size_t(row) * m_columns.size();
    for (size_t i = 0; i < m_columns.size(); ++i)
        texts[size_t(m_columns[i])] = m_texts[m_cells[base + i]];
}

} // namespace report

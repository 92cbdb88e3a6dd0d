/*
 * Turns a report layout and its data connections into pages of positioned items. run opens the
 * connections of the data band and the detail band, reads every detail row once into DetailRows
 * grouped by key, and reads the master rows once for their keys alone. It plans the page breaks
 * from the detail counts with planPages, then walks the plan, moving the master connection forward
 * and reading rows as each band is placed. Pages go to onPageDone or collect in m_pages.
 * Connections opened here stay open until restoreConnections or the destructor puts them back.
 */
#include "report/engine/ReportGenerator.h"
#include "report/model/ReportErrors.h"

#include "data/values/DateTimeText.h"
#include "data/values/FormatSettings.h"

#include <algorithm>
#include <exception>

namespace report {

namespace {

/// Decimals of a number format such as "0.00"; -1 when it is none.
int decimalsOf(const QString& format) {
    // "0.00" gives 2 decimals and "0" gives 0.
    if (format.isEmpty())
        return -1;
    const qsizetype dot = format.indexOf(u'.');
    return dot < 0 ? 0 : int(format.size() - dot - 1);
}

/// A number in `format`, with the locale's decimal separator; the display
/// text when the value is no number.
QString formatNumber(const TReportValue& v, const QString& format) {
    bool ok = false;
    const double number = v.value.toDouble(&ok);
    if (!ok)
        return v.text;
    // Fixed notation without grouping: with "0.00", 1234.5 becomes "1234.50", or "1234,50" with a
    // comma separator. This is only called with a non-empty format, so the decimals are never
    // negative here.
    QString text = QString::number(number, 'f', std::max(0, decimalsOf(format)));
    const QChar separator = QChar::fromLatin1(FormatSettings().DecimalSeparator);
    return text.replace(u'.', separator);
}

/// How many details each data row has.
std::vector<std::uint32_t> detailCounts(const std::vector<const DetailRows::Group*>& groups) {
    std::vector<std::uint32_t> counts;
    counts.reserve(groups.size());
    for (const DetailRows::Group* group : groups)
        counts.push_back(group ? group->count : 0);
    return counts;
}

} // namespace

ReportGenerator::ReportGenerator(const Project& project, const Report& report)
    : m_views(project.dataViews), m_report(report) {
    m_pages.paperSize = QSizeF(report.page.width, report.page.height);
    const double printableRight = report.page.width - report.page.right;
    for (const Band& band : m_report.bands) {
        // One cache list per band, in the order of m_report.bands, so cacheOf can find it by the
        // band's position.
        std::vector<ItemCache>& items = m_items.emplace_back();
        for (const LayoutItem& li : band.items) {
            // The width is clipped to the printable right edge, as placeAt clips the drawn
            // rectangle, so text is fitted to the width actually drawn; column -1 marks the column
            // as not yet looked up.
            const double width = std::min(li.width, printableRight - (report.page.left + li.x));
            items.push_back({m_pages.fontIndex(li.font), -1, TextFitter(li.font, width)});
        }
    }
}

ReportGenerator::ItemCache& ReportGenerator::cacheOf(const Band& band, size_t item) {
    // The band must be an element of m_report.bands, because its index is worked out from its
    // address.
    return m_items[size_t(&band - m_report.bands.data())][item];
}

int ReportGenerator::columnOf(const Band& band, size_t item, const Source& source) {
    ItemCache& cache = cacheOf(band, item);
    // The column is looked up on first use and cached per item, so later calls ignore `source`.
    if (cache.column < 0)
        cache.column = columnIndex(source, band.items[item].text);
    return cache.column;
}

ReportGenerator::~ReportGenerator() {
    try {
        restoreConnections();
    } catch (...) {
        // Restoring is also attempted by each connection's own destructor.
    }
}

void ReportGenerator::restoreConnections() {
    // In the order of opening: the student list goes back to its row first,
    // so that the payment table, following it again, can find its own row.
    std::vector<TReportDataSetConnection*> opened;
    // m_opened is emptied first, so a second call, such as the destructor's after an explicit one,
    // restores nothing twice.
    opened.swap(m_opened);
    std::exception_ptr failure;
    for (TReportDataSetConnection* c : opened) {
        try {
            c->Restore();
        } catch (...) {
            if (!failure) // the others are still put back; the first error goes on
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}

const Band* ReportGenerator::findBand(BandKind kind) const {
    // Returns the first band of the kind; later bands of the same kind are never returned.
    for (const Band& band : m_report.bands)
        if (band.kind == kind)
            return &band;
    return nullptr;
}

double ReportGenerator::bandsHeight(BandKind kind) const {
    double h = 0;
    for (const Band& band : m_report.bands)
        if (band.kind == kind)
            h += band.height;
    return h;
}

// The field name is matched without regard to case; an unknown field throws an error naming the
// report, the field and the connection.
int ReportGenerator::columnIndex(const Source& source, const QString& field) const {
    for (size_t i = 0; i < source.columns.size(); ++i)
        if (source.columns[i].name.compare(field, Qt::CaseInsensitive) == 0)
            return int(i);
    throw EReportError(QStringLiteral("Report \"%1\": Field '%2' not found in data connection "
                                      "\"%3\"")
                           .arg(m_report.name, field, source.connection->name())
                           .toStdString());
}

bool ReportGenerator::openSource(const QString& viewName, Source& source) {
    const auto view = std::find_if(m_views.begin(), m_views.end(), [&](const DataView& v) {
        return v.name.compare(viewName, Qt::CaseInsensitive) == 0;
    });
    if (view == m_views.end())
        throw EReportError(QStringLiteral("Report \"%1\" uses the unknown data view \"%2\"")
                               .arg(m_report.name, viewName)
                               .toStdString());
    const QString connectionName = view->connection;
    // Without a findConnection callback every connection counts as missing, and run then returns
    // Aborted with m_missingConnection naming it.
    TReportDataSetConnection* c = findConnection ? findConnection(connectionName) : nullptr;
    if (!c) {
        m_missingConnection = connectionName;
        return false;
    }
    source.connection = c;
    // Only connections opened here are recorded, so a connection that was already open is not
    // restored by this generator.
    if (!c->isOpen()) {
        c->Open();
        m_opened.push_back(c);
    }
    source.columns = c->GetCols();
    source.requested.assign(source.columns.size(), false);
    source.formats.assign(source.columns.size(), QString());
    // Every data field of every band bound to this view is requested, together with a detail
    // band's key field. A later band's non-empty format for the same column replaces an earlier
    // one. Unknown fields throw here, before any row is read.
    for (const Band& band : m_report.bands) {
        if (band.dataView.compare(viewName, Qt::CaseInsensitive) != 0)
            continue;
        for (const LayoutItem& item : band.items)
            if (item.kind == ItemKind::DataField) {
                const size_t column = size_t(columnIndex(source, item.text));
                source.requested[column] = true;
                if (!item.format.isEmpty())
                    source.formats[column] = item.format;
            }
        if (band.kind == BandKind::Detail)
            source.requested[size_t(columnIndex(source, band.detailField))] = true;
    }
    return true;
}

ReportGenerator::Row ReportGenerator::readRow(const Source& source,
                                              const std::vector<bool>& requested) {
    Row row;
    const std::vector<TReportValue> values = source.connection->GetRow(requested);
    row.texts.reserve(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        const TReportValue& v = values[i];
        // A null field reads as empty text; a column with a format goes through formatNumber, and
        // the others keep their display text.
        if (v.null)
            row.texts.emplace_back();
        else if (i < source.formats.size() && !source.formats[i].isEmpty())
            row.texts.push_back(formatNumber(v, source.formats[i]));
        else
            row.texts.push_back(v.text);
    }
    return row;
}

bool ReportGenerator::printsNothing(const Band& band, const Source& source, const Row& row) {
    // True when every data field of the band is blank after trimming; a band with no data field at
    // all counts as printing nothing.
    for (size_t i = 0; i < band.items.size(); ++i)
        if (band.items[i].kind == ItemKind::DataField &&
            !row.texts[size_t(columnOf(band, i, source))].trimmed().isEmpty())
            return false;
    return true;
}

void ReportGenerator::beginPage() {
    m_page.items.clear();
    ++m_pageCount;
    // When onPage answers false, the run is cancelled by throwing Cancelled, which run catches.
    if (onPage && !onPage(m_pageCount))
        throw Cancelled();
    // Page headers and column headers are stacked from the top margin in band order.
    double y = m_report.page.top;
    for (const Band& band : m_report.bands)
        if (band.kind == BandKind::PageHeader || band.kind == BandKind::ColumnHeader) {
            placeAt(band, y, nullptr, nullptr);
            y += band.height;
        }
}

void ReportGenerator::finishPage() {
    // Footers start this far up so that the last one ends at the bottom margin.
    double y = m_report.page.height - m_report.page.bottom - bandsHeight(BandKind::PageFooter);
    for (const Band& band : m_report.bands)
        if (band.kind == BandKind::PageFooter) {
            placeAt(band, y, nullptr, nullptr);
            y += band.height;
        }
    // Without onPageDone, the page is kept in m_pages.
    if (onPageDone)
        onPageDone(m_page);
    else
        m_pages.pages.push_back(m_page);
}

PageRules ReportGenerator::pageRules(const Block& block) const {
    PageRules rules;
    // Summed band by band, as the headers are placed, so that the plan's
    // places are the very numbers the page is drawn at.
    rules.top = m_report.page.top;
    // For example, a top margin of 10, a page header of 15 and a column header of 8 put the body's
    // top at 33.
    for (const Band& band : m_report.bands)
        if (band.kind == BandKind::PageHeader || band.kind == BandKind::ColumnHeader)
            rules.top += band.height;
    rules.bottom = m_report.page.height - m_report.page.bottom - bandsHeight(BandKind::PageFooter);
    // A missing band counts as height 0.
    rules.row = block.data ? block.data->height : 0;
    if (block.detailHeader)
        rules.detailHeader = block.detailHeader->height;
    rules.detail = block.detail ? block.detail->height : 0;
    if (const Band* summary = findBand(BandKind::Summary))
        rules.summary = summary->height;
    return rules;
}

// The data rows are read twice: once for the key alone, to know how many
// details each has and so where the pages break, then in full as the plan
// places them.
std::vector<const DetailRows::Group*>
ReportGenerator::readGroups(const Source& master, int masterKey, const DetailRows& detailRows) {
    std::vector<const DetailRows::Group*> groups;
    std::vector<bool> keyOnly(master.columns.size(), false);
    // This pass reads only the key; without a detail band masterKey is -1 and every row gets no
    // group.
    if (masterKey >= 0)
        keyOnly[size_t(masterKey)] = true;
    TReportDataSetConnection& c = *master.connection;
    // This loop must pass the same rows that emitPages later steps over, because groups are
    // matched to master rows by position.
    for (c.First(); !c.Eof(); c.Next()) {
        if (masterKey < 0) {
            groups.push_back(nullptr);
            continue;
        }
        const QString key = readRow(master, keyOnly).texts[size_t(masterKey)];
        // An empty key matches no detail row; the group pointers point into detailRows, which must
        // stay unchanged while they are used.
        groups.push_back(key.isEmpty() ? nullptr : detailRows.find(key));
    }
    return groups;
}

void ReportGenerator::emitPages(const PageRules& rules, const Block& block, const Source& master,
                                const Source& details, const DetailRows& detailRows,
                                const std::vector<const DetailRows::Group*>& groups) {
    using Part = PlannedBand::Part;
    // The master connection only moves forward: it is put on the first row once, then stepped with
    // Next up to each planned row, which the plan delivers in rising order.
    std::uint32_t at = 0;       // the data row the connection is on
    std::int64_t read = -1;     // the data row held in `row`
    std::uint32_t detailAt = 0; // the detail row held in `detail`
    Row row, detail;
    // Without a data band the groups are empty and the plan holds at most the summary, so the
    // connection is not touched.
    if (block.data && !groups.empty())
        master.connection->First();
    planPages(rules, detailCounts(groups), [&](const PlannedPage& page) {
        beginPage();
        for (const PlannedBand& band : page.bands) {
            switch (band.part) {
            case Part::Row:
                for (; at < band.block; ++at)
                    master.connection->Next();
                // A continued row repeats the row already held, so it is not read and formatted
                // again.
                if (read != band.block) {
                    row = readRow(master);
                    read = band.block;
                }
                placeAt(*block.data, band.y, &master, &row, band.continued);
                break;
            case Part::DetailHeader:
                placeAt(*block.detailHeader, band.y, nullptr, nullptr);
                break;
            case Part::Detail:
                // A block's details arrive in order, possibly across pages, so each detail after
                // the first follows the chain from the one before; that is why detailAt lives
                // outside the callback. groups[band.block] is not null here, because a block has
                // details only when it has a group.
                detailAt = band.detail == 0 ? groups[band.block]->first : detailRows.next(detailAt);
                detailRows.read(detailAt, int(details.columns.size()), detail.texts);
                placeAt(*block.detail, band.y, &details, &detail);
                break;
            case Part::Summary:
                // A summary is planned only when findBand found one, so this pointer is not null.
                placeAt(*findBand(BandKind::Summary), band.y, nullptr, nullptr);
                break;
            }
        }
        finishPage();
    });
}

void ReportGenerator::placeAt(const Band& band, double y, const Source* source, const Row* row,
                              bool continued) {
    ReportPage& page = m_page;
    const double printableRight = m_report.page.width - m_report.page.right;
    for (size_t i = 0; i < band.items.size(); ++i) {
        const LayoutItem& li = band.items[i];
        PageItem item;
        const double left = m_report.page.left + li.x;
        // Nothing leaves the printable area, whatever the layout asks.
        const double width = std::min(li.width, printableRight - left);
        // An item lying wholly past the edge is dropped; a zero width is kept only for lines.
        if (width < 0 || (width <= 0 && li.kind != ItemKind::Line))
            continue;
        item.rect = QRectF(left, y + li.y, width, li.height);
        item.align = li.align;
        item.penWidth = li.penWidth;
        switch (li.kind) {
        case ItemKind::Line:
            item.kind = PageItem::Kind::Line;
            break;
        case ItemKind::Box:
            item.kind = PageItem::Kind::Box;
            break;
        case ItemKind::Text:
            item.text = li.text;
            break;
        case ItemKind::Continued:
            if (continued)
                item.text = li.text;
            break;
        case ItemKind::DataField:
            // Without a source and a row, as in headers and footers, a data field stays empty and
            // is dropped below.
            if (source && row)
                item.text = row->texts[size_t(columnOf(band, i, *source))];
            break;
        case ItemKind::PrintDate:
            item.text = printDateText(li.text);
            break;
        case ItemKind::PageNumber:
            // Filled in when painted: the page count is known only at the end.
            item.kind = PageItem::Kind::PageNumber;
            item.text = li.text;
            break;
        }
        if (item.kind == PageItem::Kind::Text) {
            // Text left empty, such as a continued mark on a row that is not continued or a blank
            // field, is not drawn; any other text is fitted to the cached width.
            if (item.text.isEmpty())
                continue; // nothing to draw
            item.text = cacheOf(band, i).fitter.fit(item.text);
        }
        if (item.isText())
            item.font = cacheOf(band, i).font;
        page.items.push_back(std::move(item));
    }
}

QString ReportGenerator::printDateText(const QString& format) const {
    // A given format is passed to printDate's own toString.
    if (!format.isEmpty())
        return printDate.toString(format);
    // The grids' own date format, so the header and the rows agree.
    const std::int64_t days =
        zemt::data::daysFromCivil(printDate.year(), printDate.month(), printDate.day());
    // Otherwise the date is turned into a day count and formatted through the short date pattern
    // with time 0.
    return QString::fromStdString(
        zemt::data::formatPattern(FormatSettings().ShortDateFormat, days, 0));
}

// The detail rows are read once and grouped by their key: one pass over the
// detail connection instead of one per data row. A detail row with nothing
// to show is left out rather than printed blank; one without a key matches
// no data row, as the local filter has it.
DetailRows ReportGenerator::readDetails(const Block& block, Source& details) {
    // Only requested columns are kept, and the others read back empty from DetailRows; the key
    // column is among them, because openSource requests the detail band's detailField.
    std::vector<int> kept;
    for (size_t i = 0; i < details.requested.size(); ++i)
        if (details.requested[i])
            kept.push_back(int(i));
    DetailRows rows(std::move(kept));
    const int key = columnIndex(details, block.detail->detailField);
    TReportDataSetConnection& c = *details.connection;
    for (c.First(); !c.Eof(); c.Next()) {
        const Row row = readRow(details);
        // These rows are skipped before grouping, so the detail counts used by the plan leave them
        // out.
        if (row.texts[size_t(key)].isEmpty() || printsNothing(*block.detail, details, row))
            continue;
        rows.add(row.texts[size_t(key)], row.texts);
    }
    return rows;
}

ReportGenerator::Status ReportGenerator::run() {
    m_pages.pages.clear();
    m_pageCount = 0;
    try {
        Block block{findBand(BandKind::Data), findBand(BandKind::DetailHeader),
                    findBand(BandKind::Detail)};
        Source master, details;
        // The master is opened only when there is a data band, and the details only when there is
        // also a detail band; a missing connection aborts the run, and any connection already
        // opened stays in m_opened.
        if (block.data && !openSource(block.data->dataView, master))
            return Status::Aborted;
        if (block.data && block.detail && !openSource(block.detail->dataView, details))
            return Status::Aborted;

        DetailRows detailRows;
        int masterKey = -1;
        if (block.data && block.detail) {
            // The master key must name a master column, or columnIndex throws.
            masterKey = columnIndex(master, block.detail->masterField);
            master.requested[size_t(masterKey)] = true;
            // The details are read before the master groups, which point into detailRows.
            detailRows = readDetails(block, details);
        }

        const std::vector<const DetailRows::Group*> groups =
            block.data ? readGroups(master, masterKey, detailRows)
                       : std::vector<const DetailRows::Group*>();
        emitPages(pageRules(block), block, master, details, detailRows, groups);
        // The last page has already gone through finishPage; clearing m_page means no items are
        // left held.
        m_page.items.clear();
        return Status::Done;
    } catch (const Cancelled&) {
        // Pages collected before the cancel are dropped, and connections are not restored here;
        // any other exception reaches the caller.
        m_pages.pages.clear();
        m_page.items.clear();
        return Status::Cancelled;
    }
}

} // namespace report

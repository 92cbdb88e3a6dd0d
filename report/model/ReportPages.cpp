/*
 * Paints page models and provides helpers for them. PageSource::paint maps paper millimetres, in
 * units of kUnitsPerMm, onto any target rectangle. It builds one font and one set of metrics per
 * font-list entry, draws text items at a computed baseline, and draws the other items as lines or
 * rectangles. The helpers cut text without splitting surrogate pairs, fill page-number templates,
 * compare sources page by page, and copy a whole source into a ReportPages.
 */
#include "report/model/ReportPages.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <cmath>

namespace report {

namespace {

// There are 72 points and 25.4 millimetres to the inch.
constexpr double kMmPerPoint = 25.4 / 72.0;

QRectF toUnits(const QRectF& mm) {
    return QRectF(mm.x() * kUnitsPerMm, mm.y() * kUnitsPerMm, mm.width() * kUnitsPerMm,
                  mm.height() * kUnitsPerMm);
}

} // namespace

// Painting works in hundredths of a millimetre so that fonts, which only take
// whole pixel sizes, keep their size to within a fraction of a percent.
QFont pageFont(const FontSpec& face) {
    QFont font(face.family);
    // With hundredths of a millimetre, 9 pt is 3.175 mm, or 317.5 units, rounded to 318. The
    // minimum of 1 keeps zero and negative sizes valid.
    font.setPixelSize(std::max(1, int(std::lround(face.pointSize * kMmPerPoint * kUnitsPerMm))));
    font.setBold(face.bold);
    font.setItalic(face.italic);
    font.setHintingPreference(QFont::PreferNoHinting); // same shapes at every zoom
    return font;
}

QString cutText(const QString& text, qsizetype length) {
    if (text.size() <= length)
        return text;
    // A cut that would keep a high surrogate without its low half drops it as well: length 5 then
    // keeps 4.
    if (length > 0 && text[length - 1].isHighSurrogate())
        --length;
    return text.left(length);
}

QString pageNumberText(const QString& pattern, int page, int count) {
    QString text = pattern;
    // "%p" is replaced first and the match is case-sensitive, so "Page %p of %P" for page 2 of 7
    // gives "Page 2 of 7".
    text.replace(QStringLiteral("%p"), QString::number(page));
    return text.replace(QStringLiteral("%P"), QString::number(count));
}

QString PageSource::itemText(const PageItem& item, int index) const {
    if (item.kind == PageItem::Kind::PageNumber)
        return shownText(pageNumberText(shownText(item.text), index + 1, pageCount()));
    return item.kind == PageItem::Kind::Text ? shownText(item.text) : QString();
}

bool operator==(const PageSource& a, const PageSource& b) {
    // Paper, fonts and count are compared before any page is read.
    if (a.paper() != b.paper() || a.fontList() != b.fontList() || a.pageCount() != b.pageCount())
        return false;
    for (int i = 0; i < a.pageCount(); ++i)
        if (!(a.page(i) == b.page(i)))
            return false;
    return true;
}

// Equal fonts share one index, so each FontSpec appears once in the list items refer to.
std::uint16_t ReportPages::fontIndex(const FontSpec& font) {
    for (size_t i = 0; i < fonts.size(); ++i)
        if (fonts[i] == font)
            return std::uint16_t(i);
    fonts.push_back(font);
    return std::uint16_t(fonts.size() - 1);
}

// Every page of the source is read into memory at once.
ReportPages readAllPages(const PageSource& source) {
    ReportPages out;
    out.paperSize = source.paper();
    out.fonts = source.fontList();
    out.pages.reserve(size_t(source.pageCount()));
    for (int i = 0; i < source.pageCount(); ++i)
        out.pages.push_back(source.page(i));
    return out;
}

void PageSource::paint(int index, QPainter& painter, const QRectF& target) const {
    // An index outside the pages paints nothing.
    if (index < 0 || index >= pageCount())
        return;
    ReportPage scratch;
    paint(page(index, scratch), index, painter, target);
}

void PageSource::paint(const ReportPage& shown, int index, QPainter& painter,
                       const QRectF& target) const {
    // save and restore return the caller's transform, font, pen and brush.
    painter.save();
    painter.translate(target.topLeft());
    const QSizeF paperSize = paper();
    // Width and height scale separately, so the whole paper fills the target even when its
    // proportions differ.
    painter.scale(target.width() / (paperSize.width() * kUnitsPerMm),
                  target.height() / (paperSize.height() * kUnitsPerMm));
    std::vector<QFont> qfonts;
    std::vector<QFontMetricsF> metrics;
    qfonts.reserve(fontList().size());
    metrics.reserve(fontList().size());
    for (const FontSpec& face : fontList()) {
        qfonts.push_back(pageFont(face));
        metrics.emplace_back(qfonts.back());
    }
    // -1 matches no font index or pen width, so the first item always sets them.
    int currentFont = -1;
    double currentPen = -1;
    painter.setBrush(Qt::NoBrush);
    for (const PageItem& item : shown.items) {
        if (item.isText()) {
            // An item naming a font outside the list is skipped.
            if (item.font != currentFont && item.font < qfonts.size()) {
                painter.setFont(qfonts[item.font]);
                currentFont = item.font;
            }
            if (item.font >= qfonts.size())
                continue;
            // Texts are placed at their baseline: much cheaper than asking
            // the painter to lay out each one inside its rectangle.
            const QFontMetricsF& fm = metrics[item.font];
            const QRectF r = toUnits(item.rect);
            const QString text = itemText(item, index);
            double x = r.x();
            if (item.align != Align::Left) {
                const double w = fm.horizontalAdvance(text);
                // Right alignment ends the text at the rectangle's right edge; centring splits the
                // spare width equally on both sides.
                x = item.align == Align::Right ? r.right() - w : r.x() + (r.width() - w) / 2;
            }
            // Centres the line height in the rectangle: top + (height - line height) / 2 + ascent
            // gives the baseline.
            painter.drawText(QPointF(x, r.y() + (r.height() - fm.height()) / 2 + fm.ascent()),
                             text);
            continue;
        }
        // The pen is set only when the width changes; the width in millimetres is converted to
        // units.
        if (item.penWidth != currentPen) {
            painter.setPen(QPen(Qt::black, item.penWidth * kUnitsPerMm));
            currentPen = item.penWidth;
        }
        const QRectF r = toUnits(item.rect);
        if (item.kind == PageItem::Kind::Line)
            painter.drawLine(r.topLeft(), r.bottomRight());
        else
            painter.drawRect(r);
    }
    painter.restore();
}

} // namespace report

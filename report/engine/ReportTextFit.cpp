/*
 * Cuts a column's text to its width, measuring each distinct text once with font metrics made on
 * first use and a cache of whether it fits.
 */
#include "report/engine/ReportTextFit.h"
#include "report/model/ReportPages.h"

#include <QFont>

namespace report {

TextFitter::TextFitter(const FontSpec& font, double widthMm) : m_font(font), m_widthMm(widthMm) {}

TextFitter::~TextFitter() = default;

QString TextFitter::fit(const QString& whole) {
    // Measuring a huge value whole costs seconds; no column shows more.
    const QString text = shownText(whole);
    if (text.isEmpty())
        return text;
    if (m_widthMm <= 0)
        return QString();
    auto known = m_fits.constFind(text);
    // A cached true means the text fits as it is, so no metrics are needed.
    if (known != m_fits.cend() && *known)
        return text;
    if (!m_metrics)
        m_metrics = std::make_unique<QFontMetricsF>(pageFont(m_font));
    const double room = m_widthMm * kUnitsPerMm;
    // Only a text never seen is measured; a cached false goes straight to eliding.
    if (known == m_fits.cend()) {
        const bool fits = m_metrics->horizontalAdvance(text) <= room;
        m_fits.insert(text, fits);
        if (fits)
            return text;
    }
    return m_metrics->elidedText(text, Qt::ElideRight, room);
}

} // namespace report

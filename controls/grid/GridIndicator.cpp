/*
 * Paints one of three fixed one-colour images, chosen by GridIndicator, by filling a single pixel
 * for each '#' in the image's rows of text.
 */
#include "controls/grid/GridIndicator.h"

#include <QPainter>

namespace {

// Rows of the three images; '#' is a set pixel.
constexpr const char* kArrow[kIndicatorImageHeight] = {"......", "#.....", "##....", "###...",
                                                       "####..", "#####.", "####..", "###...",
                                                       "##....", "#.....", "......"};
constexpr const char* kIBeam[kIndicatorImageHeight] = {"##.##.", "..#...", "..#...", "..#...",
                                                       "..#...", "..#...", "..#...", "..#...",
                                                       "..#...", "..#...", "##.##."};
constexpr const char* kAsterisk[kIndicatorImageHeight] = {"......", "......", "..#...", "#.#.#.",
                                                          ".###..", "#####.", ".###..", "#.#.#.",
                                                          "..#...", "......", "......"};

// Browse, and any value other than Edit or Insert, falls back to kArrow.
const char* const* rowsOf(GridIndicator which) {
    switch (which) {
    case GridIndicator::Edit:
        return kIBeam;
    case GridIndicator::Insert:
        return kAsterisk;
    case GridIndicator::Browse:
        break;
    }
    return kArrow;
}

} // namespace

void paintIndicator(QPainter& painter, QPoint origin, GridIndicator which, const QColor& colour) {
    const char* const* rows = rowsOf(which);
    // Each row string must hold at least kIndicatorImageWidth characters, because every row is
    // read across that full width.
    for (int y = 0; y < kIndicatorImageHeight; ++y) {
        for (int x = 0; x < kIndicatorImageWidth; ++x) {
            // Pixels marked '.' are left unpainted, so the background shows through.
            if (rows[y][x] == '#')
                painter.fillRect(origin.x() + x, origin.y() + y, 1, 1, colour);
        }
    }
}

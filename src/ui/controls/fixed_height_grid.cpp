/*
 * Works out tile geometry for a grid with a fixed row height: the column count from the width, the
 * tile width from the columns and spacing, and which rows a vertical band touches, so only visible
 * tiles need drawing. Every member that divides clamps the column count to at least 1, so a zero
 * or negative count never divides by zero.
 */
#include "controls/fixed_height_grid.h"

#include <QtMath>
#include <algorithm>

namespace tarnwick {

int FixedHeightGridDelegate::columnsFor(qreal availableWidth) {
    // For example, 700 wide gives floor(652 / 300) = 2 columns; anything under 348 gives 0 or
    // less, which is raised to 1.
    const int columns = static_cast<int>(std::floor((availableWidth - 48) / 300));
    return std::clamp(columns, 1, 10);
}

qreal FixedHeightGridDelegate::tileWidth(qreal crossAxisExtent) const {
    const int columns = qMax(1, crossAxisCount);
    // Clamped at 0 when the spacing alone is wider than the extent.
    return qMax<qreal>(0, (crossAxisExtent - (columns - 1) * crossAxisSpacing) / columns);
}

QRectF FixedHeightGridDelegate::tileRect(int index, qreal crossAxisExtent, bool rightToLeft) const {
    const int columns = qMax(1, crossAxisCount);
    const int row = index / columns;
    int column = index % columns;
    if (rightToLeft) column = columns - 1 - column;
    const qreal width = tileWidth(crossAxisExtent);
    return {column * (width + crossAxisSpacing), row * rowStride(), width, tileHeight};
}

int FixedHeightGridDelegate::rowCount(int itemCount) const {
    const int columns = qMax(1, crossAxisCount);
    return itemCount <= 0 ? 0 : (itemCount + columns - 1) / columns;
}

qreal FixedHeightGridDelegate::extent(int itemCount) const {
    const int rows = rowCount(itemCount);
    return rows == 0 ? 0 : rows * tileHeight + (rows - 1) * mainAxisSpacing;
}

std::pair<int, int> FixedHeightGridDelegate::rowsIn(qreal top, qreal bottom, int itemCount) const {
    const int rows = rowCount(itemCount);
    if (rows == 0 || bottom <= top) return {0, -1};
    // A row meets the band when its tile does; the spacing below it does not count.
    int first = static_cast<int>(std::floor(top / rowStride()));
    // With the default stride of 304, top 290 falls in row 0's spacing below its tile, so the
    // first row becomes row 1.
    if (top - first * rowStride() >= tileHeight) ++first;
    // Bottom is exclusive: bottom 608 gives ceil(2) - 1 = 1, so row 2, which starts at 608, is
    // left out.
    int last = static_cast<int>(std::ceil(bottom / rowStride())) - 1;
    first = std::max(first, 0);
    last = std::min(last, rows - 1);
    return {first, last};
}

}  // namespace tarnwick

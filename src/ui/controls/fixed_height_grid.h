#pragma once

#include <QRectF>
#include <utility>

namespace tarnwick {

// A grid of tiles of one fixed height in reading order: `crossAxisCount` columns of equal width
// with `crossAxisSpacing` between them, rows `tileHeight` high with `mainAxisSpacing` between.
struct FixedHeightGridDelegate {
    int crossAxisCount = 1;
    qreal mainAxisSpacing = 24;
    qreal crossAxisSpacing = 24;
    qreal tileHeight = 280;

    // The card pages' column rule: floor((available width − 48) / 300), from 1 to 10.
    static int columnsFor(qreal availableWidth);

    qreal tileWidth(qreal crossAxisExtent) const;
    qreal rowStride() const { return tileHeight + mainAxisSpacing; }
    // The tile of `index` within a grid `crossAxisExtent` wide whose first row is at y = 0;
    // right to left, the first column is the rightmost.
    QRectF tileRect(int index, qreal crossAxisExtent, bool rightToLeft = false) const;
    int rowCount(int itemCount) const;
    // The height of `itemCount` tiles, without any margin.
    qreal extent(int itemCount) const;
    // The first and last row that meet the band [top, bottom); first > last when none does.
    std::pair<int, int> rowsIn(qreal top, qreal bottom, int itemCount) const;
};

}  // namespace tarnwick

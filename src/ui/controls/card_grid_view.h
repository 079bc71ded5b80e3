#pragma once

#include <QAbstractItemModel>
#include <QAbstractScrollArea>
#include <QMap>
#include <QMargins>
#include <QPointer>
#include <functional>
#include <limits>

#include "controls/fixed_height_grid.h"

class QAbstractItemModel;

namespace tarnwick {

// A scrolling grid of card widgets over a list model that keeps only the cards of the rows on
// screen alive: cards that scroll out are handed to the rows that scroll in and bound to them
// anew, so a list of ten thousand costs what a screenful costs.
//
// The cards form one keyboard stop: the current card takes the focus, the arrow keys, Home,
// End, Page Up and Page Down move it, and the grid scrolls to keep it in view.
class CardGridView : public QAbstractScrollArea {
    Q_OBJECT
public:
    struct Cards {
        std::function<QWidget*(QWidget* parent)> make;     // a new, unbound card
        std::function<void(QWidget* card, int row)> bind;  // shows `row` of the model
        QMargins outset;  // how far a card reaches beyond its tile (its shadow)
    };

    static constexpr int kMargin = 24;  // around the tiles, on all sides

    CardGridView(Cards cards, qreal tileHeight, QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model);
    QAbstractItemModel* model() const { return _model.data(); }
    const FixedHeightGridDelegate& gridDelegate() const { return _grid; }

    int currentRow() const { return _current; }
    // Makes `row` current and scrolls it into view; its card takes the focus when the grid has it.
    void setCurrentRow(int row);
    // The card that shows `row` now, or nullptr when that row is off screen.
    QWidget* cardFor(int row) const { return _shown.value(row, nullptr); }
    // The row a card shows, or -1.
    int rowOf(const QWidget* card) const;
    QList<QWidget*> shownCards() const { return _shown.values(); }
    // Cards alive: those on screen and those kept for the next rows to scroll in.
    // Binds the cards on screen again, for what the model does not hold (a download's progress).
    void rebindShown() { rebind(0, std::numeric_limits<int>::max()); }
    int aliveCardCount() const { return static_cast<int>(_shown.size() + _spare.size()); }

Q_SIGNALS:
    void currentRowChanged(int row);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void relayout();
    void layoutTiles();
    void rebind(int first, int last);
    void modelReset();
    QRect cardGeometry(int row) const;
    void release(QWidget* card, bool* hadFocus);
    QWidget* take();
    void makeCurrent(int row, bool focus);
    void ensureVisible(int row);
    void refreshFocusPolicies();
    bool moveByKey(int key);
    int rowsPerPage() const;

    Cards _cards;
    FixedHeightGridDelegate _grid;
    QPointer<QAbstractItemModel> _model;
    QList<QMetaObject::Connection> _modelConnections;
    QMap<int, QWidget*> _shown;  // row → card
    QList<QWidget*> _spare;
    int _current = -1;
    bool _layingOut = false;
};

}  // namespace tarnwick

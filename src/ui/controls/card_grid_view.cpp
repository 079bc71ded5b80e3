/*
 * Shows a model as a grid of fixed-height cards, keeping widgets only for the rows near the
 * screen. Cards come from a pool that _cards.make fills and _cards.bind points at rows. Structural
 * model signals all go to modelReset, which releases every card and lays out again from the top,
 * while dataChanged only rebinds the rows on screen. relayout works out the column count and the
 * scroll range, and layoutTiles, run after every scroll and relayout, releases cards that left the
 * screen, binds the rows coming in, trims the spare pool and keeps the current row on screen. Keys
 * reach moveByKey through an event filter on each card, and only the current card accepts tab
 * focus.
 */
#include "controls/card_grid_view.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QtMath>

namespace tarnwick {

CardGridView::CardGridView(Cards cards, qreal tileHeight, QWidget* parent)
    : QAbstractScrollArea(parent), _cards(std::move(cards)) {
    setObjectName(QStringLiteral("cardGrid"));
    _grid.tileHeight = tileHeight;
    setFrameShape(QFrame::NoFrame);
    // The cards take the focus, never the scroll area: one stop in the tab chain.
    setFocusPolicy(Qt::NoFocus);
    viewport()->setFocusPolicy(Qt::NoFocus);
    viewport()->setObjectName(QStringLiteral("cardGridViewport"));
    viewport()->setAutoFillBackground(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // One wheel or arrow step scrolls by 48 px.
    verticalScrollBar()->setSingleStep(48);
}

void CardGridView::setModel(QAbstractItemModel* model) {
    // The previous model's connections are dropped so the old model no longer drives the view.
    for (const auto& c : std::as_const(_modelConnections)) disconnect(c);
    _modelConnections.clear();
    _model = model;
    if (model) {
        _modelConnections = {
            connect(model, &QAbstractItemModel::modelReset, this, &CardGridView::modelReset),
            connect(model, &QAbstractItemModel::rowsInserted, this, &CardGridView::modelReset),
            connect(model, &QAbstractItemModel::rowsRemoved, this, &CardGridView::modelReset),
            connect(model, &QAbstractItemModel::layoutChanged, this, &CardGridView::modelReset),
            connect(model, &QAbstractItemModel::dataChanged, this,
                    [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                        // Only rows that are both changed and on screen are rebound now; the
                        // others are bound when they scroll in.
                        rebind(topLeft.row(), bottomRight.row());
                    }),
        };
    }
    // This also runs for a null model, which empties the grid.
    modelReset();
}

int CardGridView::rowOf(const QWidget* card) const {
    // A linear search over the shown cards; a spare card, or any widget not shown, gives -1.
    for (auto it = _shown.cbegin(); it != _shown.cend(); ++it)
        if (it.value() == card) return it.key();
    return -1;
}

void CardGridView::modelReset() {
    const int count = _model ? _model->rowCount() : 0;
    // Every shown card may now stand for another entry: bind them all again, from the top.
    bool hadFocus = false;
    // Whether the focus was inside a released card is noted so the focus can be handed to the new
    // current card.
    for (QWidget* card : std::as_const(_shown)) release(card, &hadFocus);
    _shown.clear();
    // The current row goes back to the first one, or to -1 when the model is empty.
    _current = count > 0 ? 0 : -1;
    // The scroll goes back to the top before relayout so the cards are bound from row 0.
    verticalScrollBar()->setValue(0);
    relayout();
    if (hadFocus) {
        if (QWidget* card = cardFor(_current)) card->setFocus(Qt::OtherFocusReason);
    }
    // This is emitted on every reset, even when the current row was already 0.
    Q_EMIT currentRowChanged(_current);
}

void CardGridView::rebind(int first, int last) {
    for (auto it = _shown.cbegin(); it != _shown.cend(); ++it)
        if (it.key() >= first && it.key() <= last) _cards.bind(it.value(), it.key());
}

void CardGridView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

void CardGridView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) relayout();
}

void CardGridView::relayout() {
    const qreal inner = viewport()->width() - 2 * kMargin;
    _grid.crossAxisCount = FixedHeightGridDelegate::columnsFor(inner);
    const int count = _model ? _model->rowCount() : 0;
    // The content height is the grid's extent plus a margin above and below, rounded up; an empty
    // model gives 0 and so a range of 0.
    const int content = count > 0 ? qCeil(_grid.extent(count)) + 2 * kMargin : 0;
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    // With 1000 of content in a 400 high viewport the scroll range is 0 to 600.
    bar->setRange(0, qMax(0, content - viewport()->height()));
    layoutTiles();
}

void CardGridView::scrollContentsBy(int, int dy) {
    // Scrolls that arrive while layoutTiles is running are ignored, so it never re-enters itself.
    if (_layingOut) return;
    // Cards on screen move with the pixels; only the rows coming in are bound.
    viewport()->scroll(0, dy);
    layoutTiles();
}

QRect CardGridView::cardGeometry(int row) const {
    const qreal inner = viewport()->width() - 2 * kMargin;
    const QRectF tile = _grid.tileRect(row, inner, layoutDirection() == Qt::RightToLeft);
    // The tile is moved into viewport coordinates by the margin minus the scroll offset, then
    // grown by the card outset so the widget also covers its shadow.
    const QRect placed = tile.translated(kMargin, kMargin - verticalScrollBar()->value())
                             .toAlignedRect()
                             .adjusted(0, 0, 0, 0);
    return placed.marginsAdded(_cards.outset);
}

void CardGridView::release(QWidget* card, bool* hadFocus) {
    // The focus may sit on a child of the card rather than on the card itself.
    if (card->hasFocus() || card->isAncestorOf(QApplication::focusWidget())) {
        *hadFocus = true;
        // Parked on the viewport so that hiding the card does not send the focus elsewhere.
        viewport()->setFocus(Qt::OtherFocusReason);
    }
    card->hide();
    // Released cards go to the spare pool rather than being deleted, and take reuses them.
    _spare << card;
}

QWidget* CardGridView::take() {
    // The most recently released card is reused first. New cards belong to the viewport and carry
    // this filter, so their keys and focus changes reach eventFilter.
    if (!_spare.isEmpty()) return _spare.takeLast();
    QWidget* card = _cards.make(viewport());
    card->installEventFilter(this);
    return card;
}

void CardGridView::layoutTiles() {
    if (_layingOut) return;
    // This guard also makes scrollContentsBy ignore scrolls until the pass ends.
    _layingOut = true;
    const int count = _model ? _model->rowCount() : 0;
    const int top = verticalScrollBar()->value();
    const int height = viewport()->height();
    // A row counts as on screen while any of its cards, shadow included, is.
    const auto [firstRow, lastRow] =
        _grid.rowsIn(top - kMargin - _cards.outset.bottom(),
                     top + height - kMargin + _cards.outset.top(), count);
    const int columns = _grid.crossAxisCount;
    // Grid rows are converted to model rows: with 3 columns, grid rows 2 to 4 cover model rows 6
    // to 14, clipped to count-1. When lastRow is below firstRow, last is -1 and no row is bound.
    const int first = firstRow * columns;
    const int last = lastRow < firstRow ? -1 : qMin(count - 1, (lastRow + 1) * columns - 1);

    bool hadFocus = false;
    // The iterator returned by erase keeps the walk valid while cards are released.
    for (auto it = _shown.begin(); it != _shown.end();) {
        if (it.key() < first || it.key() > last) {
            release(it.value(), &hadFocus);
            it = _shown.erase(it);
        } else {
            ++it;
        }
    }
    for (int row = first; row <= last; ++row) {
        // Rows that already have a card keep it; only rows new to the screen take a card and are
        // bound.
        QWidget* card = _shown.value(row, nullptr);
        if (!card) {
            card = take();
            _cards.bind(card, row);
            _shown.insert(row, card);
        }
        // Geometry is set on every pass, kept cards included, because scrolling moved them.
        card->setGeometry(cardGeometry(row));
        if (card->isHidden()) card->show();
    }
    // Spare cards beyond a screenful and a row go.
    const int rowsOnScreen = qCeil(height / _grid.rowStride()) + 1;
    const int keep = qMax(0, (rowsOnScreen + 1) * columns - static_cast<int>(_shown.size()));
    while (_spare.size() > keep) _spare.takeLast()->deleteLater();

    // The current card stays on screen: when it scrolled out, the nearest one in its column
    // takes over.
    if (count == 0) {
        _current = -1;
    } else if (_current < 0 || _current >= count ||
               ((_current < first || _current > last) && last >= first)) {
        const int column = qMax(0, _current) % columns;
        int row = _current < first ? first + column : (last / columns) * columns + column;
        row = qBound(first, row, last);
        if (_current >= count || _current < 0) row = first;
        if (row != _current) {
            _current = row;
            Q_EMIT currentRowChanged(_current);
        }
    }
    // The policies are redone because the current row or the set of shown cards may have changed.
    refreshFocusPolicies();
    // The guard is cleared before the focus is handed back, so the layout pass that the focus
    // change can start is not blocked.
    _layingOut = false;
    if (hadFocus) {
        if (QWidget* card = cardFor(_current)) card->setFocus(Qt::OtherFocusReason);
    }
}

void CardGridView::refreshFocusPolicies() {
    for (auto it = _shown.cbegin(); it != _shown.cend(); ++it)
        it.value()->setFocusPolicy(it.key() == _current ? Qt::StrongFocus : Qt::ClickFocus);
}

int CardGridView::rowsPerPage() const {
    // This counts the whole rows that fit in the viewport, and never less than 1.
    return qMax(1, static_cast<int>(viewport()->height() / _grid.rowStride()));
}

void CardGridView::ensureVisible(int row) {
    // Only the vertical extent of the tile is used here, so the direction flag is left out.
    const QRectF tile = _grid.tileRect(row, viewport()->width() - 2 * kMargin);
    const int tileTop = qFloor(tile.top()) + kMargin;
    const int tileBottom = qCeil(tile.bottom()) + kMargin;
    QScrollBar* bar = verticalScrollBar();
    // A tile above the view is aligned to the top with its margin, and a tile below it is aligned
    // to the bottom with its margin.
    if (tileTop - kMargin < bar->value())
        bar->setValue(tileTop - kMargin);
    else if (tileBottom + kMargin > bar->value() + viewport()->height())
        bar->setValue(tileBottom + kMargin - viewport()->height());
}

void CardGridView::makeCurrent(int row, bool focus) {
    const int count = _model ? _model->rowCount() : 0;
    if (count == 0) return;
    row = qBound(0, row, count - 1);
    const bool changed = row != _current;
    _current = row;
    // Scrolling comes first, so that layoutTiles binds the row and cardFor can find its card.
    ensureVisible(row);
    layoutTiles();
    refreshFocusPolicies();
    if (focus)
        if (QWidget* card = cardFor(row)) card->setFocus(Qt::TabFocusReason);
    if (changed) Q_EMIT currentRowChanged(row);
}

void CardGridView::setCurrentRow(int row) {
    const QWidget* focused = QApplication::focusWidget();
    // The new card takes the focus only when the focus was already inside the grid.
    makeCurrent(row, focused && isAncestorOf(focused));
}

bool CardGridView::moveByKey(int key) {
    const int count = _model ? _model->rowCount() : 0;
    if (count == 0 || _current < 0) return false;
    const int columns = _grid.crossAxisCount;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    int row = _current;
    switch (key) {
        case Qt::Key_Left:
            // Left and right swap in right-to-left layouts. Left from row 0 gives -1, which the
            // clamp below turns back into 0.
            row += rtl ? 1 : -1;
            break;
        case Qt::Key_Right:
            row += rtl ? -1 : 1;
            break;
        case Qt::Key_Up:
            // Up from the first grid row stays put.
            if (row - columns >= 0) row -= columns;
            break;
        case Qt::Key_Down:
            // From a full row into a shorter last one: the last card.
            if (row / columns < (count - 1) / columns) row = qMin(row + columns, count - 1);
            break;
        case Qt::Key_Home:
            row = 0;
            break;
        case Qt::Key_End:
            row = count - 1;
            break;
        case Qt::Key_PageUp:
            // PageUp stops at the same column in the first row: with 3 columns and 2 rows per
            // page, from 4 it gives max(1, -2) = 1.
            row = qMax(row % columns, row - rowsPerPage() * columns);
            break;
        case Qt::Key_PageDown: {
            const int down = row + rowsPerPage() * columns;
            // PageDown past the end goes to the last card unless the current card is already in
            // the last grid row. With count 8, 3 columns and 2 rows per page, 1 goes to 7; from 4,
            // 10 passes the end and the row is not the last, so it also goes to 7.
            row = down < count ? down : (row / columns < (count - 1) / columns ? count - 1 : row);
            break;
        }
        default:
            return false;
    }
    makeCurrent(qBound(0, row, count - 1), true);
    return true;
}

bool CardGridView::eventFilter(QObject* watched, QEvent* event) {
    auto* card = qobject_cast<QWidget*>(watched);
    if (card && card->parentWidget() == viewport()) {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // The keypad and Control modifiers are ignored, so Ctrl+Home acts as Home; any other
            // modifier, such as Shift, leaves the key to the card.
            const auto mods = key->modifiers() & ~(Qt::KeypadModifier | Qt::ControlModifier);
            // The key is consumed only when moveByKey handled it.
            if (mods == Qt::NoModifier && moveByKey(key->key())) return true;
        } else if (event->type() == QEvent::FocusIn) {
            const int row = rowOf(card);
            // A card that gains the focus by click or tab becomes current without its focus being
            // set again.
            if (row >= 0 && row != _current) makeCurrent(row, false);
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

}  // namespace tarnwick

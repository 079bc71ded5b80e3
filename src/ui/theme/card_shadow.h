#pragma once

#include <QColor>
#include <QPointF>
#include <QPointer>
#include <QWidget>

class QPainter;

namespace tarnwick {

// A soft shadow under a rounded box: a small blurred tile, made once per look and stretched in
// nine parts, so it costs nothing per frame (a graphics effect re-renders and re-blurs the whole
// card on every repaint of anything inside it).
struct ShadowLook {
    QColor colour;
    QPointF offset;
    qreal blur = 0;    // as in CSS: twice the Gaussian deviation
    qreal radius = 0;  // of the box's corners
};

void paintShadow(QPainter& painter, const QRectF& box, const ShadowLook& look);
// Forgets the blurred tiles; they are made again when next painted.
void clearShadowCache();

// Draws the shadow of `card` on `host` (the card or one of its ancestors' parents), just under
// the card, following it as it moves, resizes, shows and hides. Never takes the pointer.
class CardShadow : public QWidget {
    Q_OBJECT
public:
    CardShadow(QWidget* card, ShadowLook look, QWidget* host);

    // Moves the shadow to another host, after the card moved to another parent.
    void setHost(QWidget* host);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void watch();
    void place();
    int padding() const;

    QPointer<QWidget> _card;
    QList<QPointer<QWidget>> _watched;
    ShadowLook _look;
};

}  // namespace tarnwick

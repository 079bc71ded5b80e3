/*
 * Draws soft drop shadows behind cards. Each look (colour, blur, corner radius) is rendered once
 * into a small square tile: a rounded rectangle whose alpha is blurred by blurAlpha and then
 * tinted. The tile is cached by look until clearShadowCache, and paintShadow stretches it around
 * any box with qDrawBorderPixmap. CardShadow is a mouse-transparent widget in the host, stacked
 * just below the card's branch and grown by the blur's reach. It watches the card and its
 * ancestors up to the host for moves, resizes, shows and hides, and places itself again on each.
 */
#include "theme/card_shadow.h"

#include <qdrawutil.h>
#include <QEvent>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>
#include <vector>

namespace tarnwick {

namespace {
// Three box blurs approximate a Gaussian. The tile is black with varying alpha, so each pixel
// is carried as its alpha alone.
void blurAlpha(QImage& image, int radius) {
    // A radius below 1 leaves the image as it is.
    if (radius < 1) return;
    const int w = image.width(), h = image.height();
    // One scratch line, sized for the longer side, serves passes in both directions.
    std::vector<int> line(static_cast<size_t>(qMax(w, h)));
    const auto pixel = [&image](int x, int y) -> QRgb& {
        return reinterpret_cast<QRgb*>(image.scanLine(y))[x];
    };
    // A sliding box sum: it starts with pixels 0..radius, and pixels outside the image count as
    // zero. Each output is sum / span, then the window drops i-radius and adds i+radius+1.
    // Example: radius 1 (span 3) on alphas 0, 255, 0 gives 85, 85, 85.
    const auto pass = [&](bool horizontal) {
        const int outer = horizontal ? h : w, inner = horizontal ? w : h;
        const int span = 2 * radius + 1;
        for (int o = 0; o < outer; ++o) {
            const auto at = [&](int i) -> QRgb& { return horizontal ? pixel(i, o) : pixel(o, i); };
            // The alphas are copied out first because the pass writes back into the same pixels.
            for (int i = 0; i < inner; ++i) line[static_cast<size_t>(i)] = qAlpha(at(i));
            int sum = 0;
            for (int i = 0; i <= radius && i < inner; ++i) sum += line[static_cast<size_t>(i)];
            for (int i = 0; i < inner; ++i) {
                at(i) = qRgba(0, 0, 0, sum / span);
                const int add = i + radius + 1, drop = i - radius;
                if (add < inner) sum += line[static_cast<size_t>(add)];
                if (drop >= 0) sum -= line[static_cast<size_t>(drop)];
            }
        }
    };
    // Each of the three rounds blurs horizontally, then vertically.
    for (int i = 0; i < 3; ++i) {
        pass(true);
        pass(false);
    }
}

// A blur radius stands for a Gaussian of deviation 0.577 × radius + 0.5; three box passes of
// radius r give a deviation of about r + 0.5, and reach 3r pixels out.
int boxRadius(const ShadowLook& look) {
    // Example: blur 20 gives qRound(11.547) = 12, so a padding of 36; blur 0 still gives 1.
    return qMax(1, qRound(0.57735 * look.blur));
}

int paddingFor(const ShadowLook& look) {
    return 3 * boxRadius(look);
}

QHash<QString, QPixmap>& tileCache() {
    static QHash<QString, QPixmap> cache;
    return cache;
}

// The tile: the box's corners with the blur around them, one pixel of straight edge between.
QPixmap shadowTile(const ShadowLook& look) {
    // The offset is not in the key, because the tile does not depend on it.
    QHash<QString, QPixmap>& cache = tileCache();
    const QString key = QStringLiteral("%1/%2/%3")
                            .arg(look.colour.name(QColor::HexArgb))
                            .arg(look.blur)
                            .arg(look.radius);
    if (const auto it = cache.constFind(key); it != cache.constEnd()) return *it;
    const int pad = paddingFor(look);
    const int corner = static_cast<int>(std::ceil(look.radius));
    // Example: pad 36 and radius 8 give a side of 89, with a 17×17 rounded rectangle drawn at the
    // centre before blurring.
    const int side = 2 * (pad + corner) + 1;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawRoundedRect(QRectF(pad, pad, side - 2 * pad, side - 2 * pad), look.radius,
                          look.radius);
    }
    blurAlpha(image, boxRadius(look));
    {
        QPainter p(&image);
        // SourceIn keeps the blurred coverage and takes the look's colour, so the colour's own
        // alpha scales the result.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(image.rect(), look.colour);
    }
    const QPixmap tile = QPixmap::fromImage(image);
    // The cache only grows; clearShadowCache is the only thing that empties it.
    cache.insert(key, tile);
    return tile;
}
}  // namespace

void clearShadowCache() {
    tileCache().clear();
}

void paintShadow(QPainter& painter, const QRectF& box, const ShadowLook& look) {
    const int pad = paddingFor(look);
    const int corner = pad + static_cast<int>(std::ceil(look.radius));
    // The box is shifted by the offset, widened to whole pixels and grown by the padding. Margins
    // of pad+corner match the tile's corners, so only its one-pixel middle row and column stretch.
    const QRect target = box.translated(look.offset).toAlignedRect().adjusted(-pad, -pad, pad, pad);
    qDrawBorderPixmap(&painter, target, QMargins(corner, corner, corner, corner), shadowTile(look));
}

CardShadow::CardShadow(QWidget* card, ShadowLook look, QWidget* host)
    : QWidget(host), _card(card), _look(look) {
    // Clicks pass through to whatever lies beneath the shadow.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    watch();
    place();
}

// A new host changes which ancestors lie between the card and the host, so the watch is rebuilt
// before placing.
void CardShadow::setHost(QWidget* host) {
    setParent(host);
    watch();
    place();
}

// Old filters are removed first, so calling this again never filters a widget twice; deleted
// widgets are skipped.
void CardShadow::watch() {
    for (const QPointer<QWidget>& w : _watched)
        if (w) w->removeEventFilter(this);
    _watched.clear();
    // The card and every ancestor up to the host: a move of any of them moves the card here.
    for (QWidget* w = _card; w && w != parentWidget(); w = w->parentWidget()) {
        w->installEventFilter(this);
        _watched << w;
    }
}

int CardShadow::padding() const {
    return paddingFor(_look);
}

void CardShadow::place() {
    QWidget* host = parentWidget();
    if (!_card || !host) return;
    // Just under the card: below the card's own branch of the host's children.
    QWidget* branch = _card;
    while (branch->parentWidget() && branch->parentWidget() != host)
        branch = branch->parentWidget();
    // A card outside the host leaves the shadow where it was.
    if (branch->parentWidget() != host) return;
    const int pad = padding();
    const QRect box(_card->mapTo(host, QPoint(0, 0)), _card->size());
    setGeometry(box.translated(_look.offset.toPoint()).adjusted(-pad, -pad, pad, pad));
    stackUnder(branch);
    // The shadow is shown exactly when the card is visible within the host.
    setVisible(_card->isVisibleTo(host));
}

bool CardShadow::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            place();
            break;
        default:
            break;
    }
    // Events are watched only, never consumed.
    return QWidget::eventFilter(watched, event);
}

void CardShadow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int pad = padding();
    // Undoes place: removing the padding and the offset gives back the card's box, and paintShadow
    // adds both again, so the shadow fills this widget.
    paintShadow(painter, QRectF(rect().adjusted(pad, pad, -pad, -pad)).translated(-_look.offset),
                _look);
}

}  // namespace tarnwick

/*
 * A frameless area that scrolls only vertically, reports its content's size hint as its own, and
 * re-asks its parent layout for room whenever the content's layout changes.
 */
#include "controls/fit_scroll_area.h"

#include <QEvent>

namespace tarnwick {

FitScrollArea::FitScrollArea(QWidget* parent) : QScrollArea(parent) {
    setObjectName(QStringLiteral("fitScrollArea"));
    // Resizable content is stretched to the viewport width, and with the horizontal bar off it
    // wraps instead of scrolling sideways.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
}

void FitScrollArea::setContent(QWidget* content) {
    setWidget(content);
    content->setAutoFillBackground(false);
    content->installEventFilter(this);
}

bool FitScrollArea::eventFilter(QObject* watched, QEvent* event) {
    // The form grows and shrinks (banner, meter, messages): the card follows.
    if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}

QSize FitScrollArea::sizeHint() const {
    return widget() ? widget()->sizeHint() : QScrollArea::sizeHint();
}

QSize FitScrollArea::minimumSizeHint() const {
    // The minimum height stays 80 however tall the content is, so the area can shrink and scroll.
    return QSize(widget() ? widget()->minimumSizeHint().width() : 0, 80);
}

}  // namespace tarnwick

/*
 * Frames the sign-in forms in one card. In the wide layout the card sits beside a brand panel; in
 * the narrow layout it sits under a small logo row in a scrolling column. Both pages are built
 * once in a stacked layout, and applyLayout moves the single card between their slots whenever the
 * width crosses kBreakpoint. resizeEvent calls applyLayout on every resize. The drag area and the
 * close button are children of the scaffold itself and are raised after each switch, so they stay
 * above whichever page is current.
 */
#include "pages/auth_scaffold.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "detached_task.h"
#include "pages/auth_widgets.h"
#include "shell/tray_service.h"
#include "shell/window_draggable_area.h"

namespace tarnwick {

namespace {
// The sign-in window's close button quits at once, without asking: the tray icon goes, then
// the process ends with exit code 0.
QCoro::Task<> closeClient() {
    co_await TrayService::instance().destroy();
    TrayService::instance().exitProcess(0);
}
}  // namespace

AuthScaffold::AuthScaffold(QWidget* formContent, NarrowLayout narrow, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("authPage"));
    setAttribute(Qt::WA_StyledBackground);

    // The card: white, radius 16, a soft shadow; the form scrolls inside it.
    _card = new QFrame;
    _card->setObjectName(QStringLiteral("authCard"));
    _card->setMaximumWidth(400);
    auto* shadow = new QGraphicsDropShadowEffect(_card);
    shadow->setColor(QColor(0, 0, 0, 26));
    shadow->setOffset(0, 8);
    shadow->setBlurRadius(24);
    _card->setGraphicsEffect(shadow);
    auto* cardLayout = new QVBoxLayout(_card);
    cardLayout->setContentsMargins(32, 32, 32, 32);
    cardLayout->addWidget(new FitScrollArea(formContent, _card));
    // With a Maximum vertical policy the card is never taller than its hint; on a shorter window
    // it shrinks and the form scrolls inside.
    _card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);

    _stack = new QStackedLayout(this);

    // Wide: the brand panel and the form column, two equal halves.
    _widePage = new QWidget(this);
    auto* halves = new QHBoxLayout(_widePage);
    halves->setContentsMargins(0, 0, 0, 0);
    halves->setSpacing(0);
    halves->addWidget(new BrandSection(_widePage), 1);
    _rightColumn = new QWidget(_widePage);
    _rightColumn->setObjectName(QStringLiteral("authFormColumn"));
    auto* rightColumn = new QVBoxLayout(_rightColumn);
    rightColumn->setContentsMargins(0, 24, 0, 24);
    rightColumn->setSpacing(0);
    rightColumn->addStretch(1);
    // The card is centred and as wide as the column allows, up to 400.
    _wideSlot = new QHBoxLayout;
    _wideSlot->setSpacing(0);
    // Two stretches with factor 0. applyLayout inserts the card at index 1, between them, with
    // stretch 1. The card therefore takes the free width up to 400, and resizeEvent sets the side
    // margins.
    _wideSlot->addStretch(0);
    _wideSlot->addStretch(0);
    rightColumn->addLayout(_wideSlot);
    rightColumn->addStretch(1);
    halves->addWidget(_rightColumn, 1);
    _stack->addWidget(_widePage);

    // Narrow: one scrolling column with the small logo row above the card.
    _narrowPage = new QScrollArea(this);
    _narrowPage->setObjectName(QStringLiteral("authNarrowScroll"));
    _narrowPage->setFrameShape(QFrame::NoFrame);
    _narrowPage->setWidgetResizable(true);
    _narrowPage->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* narrowContent = new QWidget;
    narrowContent->setObjectName(QStringLiteral("authNarrowContent"));
    auto* centre = new QHBoxLayout(narrowContent);
    centre->setContentsMargins(24, 24, 24, 24);
    auto* column = new QWidget(narrowContent);
    // A maxWidth of 0 or less leaves the narrow column uncapped.
    if (narrow.maxWidth > 0) column->setMaximumWidth(narrow.maxWidth);
    _narrowSlot = new QVBoxLayout(column);
    _narrowSlot->setContentsMargins(0, 0, 0, 0);
    _narrowSlot->setSpacing(0);
    _narrowSlot->addSpacing(narrow.top);
    _narrowSlot->addWidget(new ProductLogoRow(column));
    _narrowSlot->addSpacing(narrow.logoGap);
    // Records the position after the logo gap, where applyLayout inserts the card. The bottom
    // spacing and the stretch then end up below the card.
    _narrowCardIndex = _narrowSlot->count();
    _narrowSlot->addSpacing(narrow.bottom);
    _narrowSlot->addStretch(1);
    centre->addStretch(0);
    centre->addWidget(column, 1);
    centre->addStretch(0);
    _narrowPage->setWidget(narrowContent);
    _stack->addWidget(_narrowPage);

    _drag = new WindowDraggableArea(this);
    _close = new AuthCloseButton(this);
    _close->setObjectName(QStringLiteral("authCloseButton"));
    connect(_close, &QPushButton::clicked, this,
            [] { startDetached(closeClient(), QStringLiteral("退出失败")); });
    // Uses the width at construction. Because _laidOut is still false, this first call always
    // places the card, whatever _wide starts as.
    applyLayout(width() > kBreakpoint);
}

void AuthScaffold::applyLayout(bool wide) {
    // Does nothing unless the mode changes, except on the first call.
    if (_laidOut && wide == _wide) return;
    _laidOut = true;
    _wide = wide;
    // Removing the card from both slots keeps it in at most one layout. The slot that does not
    // hold it is left as it was.
    _wideSlot->removeWidget(_card);
    _narrowSlot->removeWidget(_card);
    if (wide) {
        // The 400 cap applies only in wide mode. In narrow mode it is lifted, and the column's
        // maxWidth limits the card instead.
        _card->setMaximumWidth(400);
        _wideSlot->insertWidget(1, _card, 1);
        _stack->setCurrentWidget(_widePage);
    } else {
        _card->setMaximumWidth(QWIDGETSIZE_MAX);
        _narrowSlot->insertWidget(_narrowCardIndex, _card);
        _stack->setCurrentWidget(_narrowPage);
    }
    // Switching the stack's page can change the stacking order, so both overlays are raised again.
    _drag->raise();
    _close->raise();
}

void AuthScaffold::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyLayout(width() > kBreakpoint);
    // Side margins of 8 % of the window beside the card.
    const int side = qRound(width() * 0.08);
    // For example, a 1000 px wide window gives 80 px on each side of the card. These margins apply
    // only to the wide slot.
    _wideSlot->setContentsMargins(side, 0, side, 0);
    _drag->setGeometry(0, 0, width(), WindowDraggableArea::kHeight);
    // Keeps the close button 24 px in from the top and right edges at every width.
    _close->move(width() - 24 - _close->width(), 24);
}

}  // namespace tarnwick

/*
 * Builds the sign-in page frame around a form supplied by the caller. The form goes into a
 * scrolling card, and each resize picks the wide layout (brand panel beside a centred card) or the
 * narrow one (logo row above the card). Both layouts sit in one stacked layout. The card is a
 * single widget that applyLayout moves between their slots, and its shadow is rehosted along with
 * it. The drag strip and the close button belong to no layout: resizeEvent places them by hand,
 * and applyLayout raises them after every switch.
 */
#include "pages/sign_in/auth_scaffold.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "controls/fit_scroll_area.h"
#include "detached_task.h"
#include "pages/sign_in/auth_close_button.h"
#include "pages/sign_in/brand_section.h"
#include "pages/sign_in/product_logo_row.h"
#include "shell/tray_service.h"
#include "shell/window_draggable_area.h"
#include "theme/app_colors.h"
#include "theme/card_shadow.h"

namespace tarnwick {

namespace {
// The sign-in window's close button quits at once, without asking: the tray icon goes, then
// the process ends with exit code 0.
QCoro::Task<> closeClient() {
    co_await TrayService::instance().destroy();
    TrayService::instance().exitProcess(0);
}

// The form card's shadow: the theme's shade at 10 %, 8 down, blur 24.
ShadowLook cardShadow() {
    return {AppColors::withAlpha(AppColors::shade, 0.1), QPointF(0, 8), 24, 16};
}
}  // namespace

AuthScaffold::AuthScaffold(const std::function<QWidget*(QWidget* parent)>& buildForm,
                           NarrowLayout narrow, QWidget* parent)
    : QWidget(parent), _narrow(narrow) {
    setObjectName(QStringLiteral("authPage"));
    setAttribute(Qt::WA_StyledBackground);
    _stack = new QStackedLayout(this);
    // The window opens wider than 900, so the card is built in the wide layout's column.
    buildWide();

    // The card: white, radius 16; the form scrolls inside it.
    _card = new QFrame(_rightColumn);
    _card->setObjectName(QStringLiteral("authCard"));
    auto* cardLayout = new QVBoxLayout(_card);
    cardLayout->setContentsMargins(32, 32, 32, 32);
    auto* scroll = new FitScrollArea(_card);
    // The form is built with the scroll area's viewport as its parent and then handed to
    // FitScrollArea as its content.
    scroll->setContent(buildForm(scroll->viewport()));
    cardLayout->addWidget(scroll);
    // The card is built here but placed in no slot yet: the first resizeEvent inserts it through
    // applyLayout.
    _card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);

    _drag = new WindowDraggableArea(this);
    _close = new AuthCloseButton(this);
    connect(_close, &QPushButton::clicked, this,
            [] { startDetached(closeClient(), QStringLiteral("退出失败")); });
}

void AuthScaffold::buildWide() {
    // The brand panel and the form column, two equal halves.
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
    // Two stretches with nothing between them yet: applyLayout inserts the card at index 1,
    // between them, and that centres it.
    _wideSlot->addStretch(0);
    _wideSlot->addStretch(0);
    rightColumn->addLayout(_wideSlot);
    rightColumn->addStretch(1);
    halves->addWidget(_rightColumn, 1);
    _stack->addWidget(_widePage);
}

void AuthScaffold::buildNarrow() {
    // One scrolling column with the small logo row above the card.
    _narrowPage = new QScrollArea(this);
    _narrowPage->setObjectName(QStringLiteral("authNarrowScroll"));
    _narrowPage->setFrameShape(QFrame::NoFrame);
    _narrowPage->setWidgetResizable(true);
    _narrowPage->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _narrowContent = new QWidget;
    _narrowContent->setObjectName(QStringLiteral("authNarrowContent"));
    auto* centre = new QHBoxLayout(_narrowContent);
    centre->setContentsMargins(24, 24, 24, 24);
    auto* column = new QWidget(_narrowContent);
    if (_narrow.maxWidth > 0) column->setMaximumWidth(_narrow.maxWidth);
    _narrowSlot = new QVBoxLayout(column);
    _narrowSlot->setContentsMargins(0, 0, 0, 0);
    _narrowSlot->setSpacing(0);
    _narrowSlot->addSpacing(_narrow.top);
    _narrowSlot->addWidget(new ProductLogoRow(column));
    _narrowSlot->addSpacing(_narrow.logoGap);
    // Records where the card goes. After the top spacing, the logo row and the logo gap this is 3,
    // so the card lands before the bottom spacing and the stretch.
    _narrowCardIndex = _narrowSlot->count();
    _narrowSlot->addSpacing(_narrow.bottom);
    _narrowSlot->addStretch(1);
    centre->addWidget(column, 1);
    _narrowPage->setWidget(_narrowContent);
    _stack->addWidget(_narrowPage);
}

void AuthScaffold::applyLayout(bool wide) {
    // Only a change of layout does any work; the first call always gets through because _laidOut
    // starts false.
    if (_laidOut && wide == _wide) return;
    _laidOut = true;
    _wide = wide;
    // The card is taken out of whichever slot holds it. Removing it from the other slot finds
    // nothing and leaves that slot as it is.
    if (_wideSlot) _wideSlot->removeWidget(_card);
    if (_narrowSlot) _narrowSlot->removeWidget(_card);
    QWidget* host = nullptr;
    if (wide) {
        if (!_widePage) buildWide();
        // The wide card is capped at 400. The narrow card drops the cap, so only the column's
        // maxWidth, when set, limits it.
        _card->setMaximumWidth(400);
        _wideSlot->insertWidget(1, _card, 1);
        _stack->setCurrentWidget(_widePage);
        host = _rightColumn;
    } else {
        if (!_narrowPage) buildNarrow();
        _card->setMaximumWidth(QWIDGETSIZE_MAX);
        _narrowSlot->insertWidget(_narrowCardIndex, _card);
        _stack->setCurrentWidget(_narrowPage);
        host = _narrowContent;
    }
    // A single CardShadow follows the card: it is made on the first layout and only rehosted after
    // that.
    if (_shadow)
        _shadow->setHost(host);
    else
        _shadow = new CardShadow(_card, cardShadow(), host);
    // _narrowPage is created lazily, after _drag and _close, and later siblings stack above
    // earlier ones. Both are therefore raised again after every switch.
    _drag->raise();
    _close->raise();
}

void AuthScaffold::resizeEvent(QResizeEvent* event) {
    // The comparison is strict: a width of exactly 900 gives the narrow layout.
    applyLayout(width() > kBreakpoint);
    QWidget::resizeEvent(event);
    // Side margins of 8 % of the window beside the card.
    const int side = qRound(width() * 0.08);
    _wideSlot->setContentsMargins(side, 0, side, 0);
    _drag->setGeometry(0, 0, width(), WindowDraggableArea::kHeight);
    // 24 in from the top and right edges: in a window 1000 wide the 40-wide button sits at x 936.
    _close->move(width() - 24 - _close->width(), 24);
    if (_onResized) QTimer::singleShot(0, this, [this] { _onResized(); });
}

void AuthScaffold::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // _onFirstShown runs once for the lifetime of the page, even if the page is hidden and shown
    // again.
    if (_shownOnce) return;
    _shownOnce = true;
    if (_onFirstShown) _onFirstShown();
}

}  // namespace tarnwick

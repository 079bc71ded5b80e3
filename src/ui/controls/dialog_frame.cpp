/*
 * Builds every dialog as a child widget of the window it opens over: a scrim that covers the whole
 * window, with a card frame centred in it that holds an optional title row and the body layout
 * callers fill. open() records the focus it takes over, sizes the scrim to the window and focuses
 * a control in the card. done() hides the frame, gives the focus back, emits finished and closes a
 * turn later, which deletes the frame through WA_DeleteOnClose. Event filters keep the geometry
 * current: the window's Resize and Show events place the scrim again, and the card's layout
 * requests refit the card. result() waits for finished through a relay, so a waiting coroutine
 * also resumes when the frame is destroyed first.
 */
#include "controls/dialog_frame.h"

#include <QApplication>
#include <QCoroSignal>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "controls/dialog_result_relay.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/card_shadow.h"
#include "theme/lucide_icons.h"

namespace tarnwick {

QColor DialogFrame::scrimColour() {
    QColor scrim = AppColors::shade;
    // 128 of 255 is half opacity.
    scrim.setAlpha(128);  // half
    return scrim;
}

ShadowLook DialogFrame::raisedDialogShadow() {
    return ShadowLook{AppColors::withAlpha(AppColors::shade, 0.15), QPointF(0, 4), 12, 12};
}

// The base is built first, so parentWidget() is already the top-level window when _window is set;
// with no `over` there is no window, and place() and fitContent() then do nothing.
DialogFrame::DialogFrame(QWidget* over, Look look)
    : QWidget(over ? over->window() : nullptr), _look(std::move(look)), _window(parentWidget()) {
    setObjectName(QStringLiteral("dialogScrim"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::NoFocus);
    // Stays hidden until open().
    hide();

    _card = new QFrame(this);
    _card->setObjectName(QStringLiteral("dialogCard"));
    if (_look.radius != 12)  // the style sheet's radius is 12; another one is the caller's
        _card->setStyleSheet(
            QStringLiteral("QFrame#dialogCard { border-radius: %1px; }").arg(_look.radius));
    _card->setAccessibleName(_look.title);
    _card->setAccessibleDescription(QStringLiteral("对话框"));
    auto* column = new QVBoxLayout(_card);
    column->setContentsMargins(_look.margins);
    column->setSpacing(16);

    if (!_look.title.isEmpty() || _look.closeButton) {
        auto* row = new QHBoxLayout;
        row->setSpacing(0);
        if (!_look.icon.isEmpty() && _look.iconBadge) {
            auto* badge = new QLabel(_card);
            badge->setObjectName(QStringLiteral("dialogIconBadge"));
            badge->setFixedSize(32, 32);
            // The badge is painted at the device pixel ratio so it stays sharp: a left-to-right
            // brand gradient disc with the icon centred on it.
            onThemeChange(badge, [this, badge] {
                const qreal ratio = devicePixelRatioF();
                QPixmap picture(QSize(32, 32) * ratio);
                picture.setDevicePixelRatio(ratio);
                picture.fill(Qt::transparent);
                QPainter painter(&picture);
                painter.setRenderHint(QPainter::Antialiasing);
                QLinearGradient fill(0, 0, 32, 0);
                fill.setColorAt(0, AppColors::primary);
                fill.setColorAt(1, AppColors::secondary);
                painter.setPen(Qt::NoPen);
                painter.setBrush(fill);
                painter.drawEllipse(QRectF(0, 0, 32, 32));
                // With the default iconSize of 22, the icon sits at (5, 5), 22 units square,
                // inside the 32-unit disc.
                const int size = _look.iconSize;
                LucideIcons::controlIcon(_look.icon, AppColors::onPrimary)
                    .paint(&painter, QRect((32 - size) / 2, (32 - size) / 2, size, size));
                painter.end();
                badge->setPixmap(picture);
            });
            row->addWidget(badge);
            row->addSpacing(12);
        } else if (!_look.icon.isEmpty()) {
            auto* icon = new QLabel(_card);
            icon->setFixedSize(_look.iconSize, _look.iconSize);
            LucideIcons::show(icon, LucideIcons::controlIcon(_look.icon, _look.iconColour),
                              _look.iconSize);
            row->addWidget(icon);
            row->addSpacing(8);
        }
        _title = new QLabel(_look.title, _card);
        _title->setObjectName(QStringLiteral("dialogTitle"));
        _title->setTextFormat(Qt::PlainText);
        row->addWidget(_title);
        row->addStretch();
        if (_look.closeButton) {
            _close = new QToolButton(_card);
            _close->setObjectName(QStringLiteral("dialogClose"));
            _close->setIcon(LucideIcons::controlIcon(QStringLiteral("x"), AppColors::muted));
            _close->setIconSize(QSize(16, 16));
            _close->setFixedSize(28, 28);
            _close->setCursor(Qt::PointingHandCursor);
            _close->setToolTip(QStringLiteral("关闭"));
            _close->setAccessibleName(QStringLiteral("关闭"));
            _close->setFocusPolicy(Qt::StrongFocus);
            connect(_close, &QToolButton::clicked, this, &DialogFrame::reject);
            row->addWidget(_close);
        }
        column->addLayout(row);
    }
    _body = new QVBoxLayout;
    _body->setSpacing(16);
    column->addLayout(_body);

    // The window is watched so the scrim follows its size.
    if (_window) _window->installEventFilter(this);
    // Content shown or changed later (a child added to a visible card shows a turn later) asks
    // its layout again; the card then takes the height it needs.
    _card->installEventFilter(this);
}

QWidget* DialogFrame::card() const {
    return _card;
}

void DialogFrame::setDefaultButton(QPushButton* button) {
    // Only one button is the default at a time; a deleted previous default is null here and is
    // skipped.
    if (_default) _default->setDefault(false);
    _default = button;
    if (button) button->setDefault(true);
}

void DialogFrame::addButtonRow(const QList<QPushButton*>& buttons) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* button : buttons) row->addWidget(button);
    _body->addLayout(row);
}

void DialogFrame::open() {
    // Opening twice, or after done(), does nothing.
    if (_open || _finished) return;
    _open = true;
    _previousFocus = QApplication::focusWidget();
    place();
    show();
    raise();
    focusFirstControl();
}

void DialogFrame::focusFirstControl() {
    if (!_open) return;
    QWidget* focused = QApplication::focusWidget();
    // A control in the card that already has the focus keeps it, so calling this again after the
    // content changes does not move the focus.
    if (focused && _card->isAncestorOf(focused) && focused->isVisible()) return;
    // The first field of the content takes the focus; a dialog without fields gives it to its
    // default button, else to its first control (the title's cross only when there is nothing
    // else), so the keyboard starts in the dialog, where the user types first, and Enter
    // presses what the dialog offers.
    QList<QWidget*> chain = focusChain();
    // The title's cross is dropped from the front only when something else can take the focus.
    if (chain.size() > 1 && chain.first() == _close) chain.removeFirst();
    const auto field = std::find_if(chain.cbegin(), chain.cend(), [](QWidget* w) {
        const auto* edit = qobject_cast<QLineEdit*>(w);
        return edit && !edit->isReadOnly();
    });
    if (field != chain.cend())
        (*field)->setFocus(Qt::TabFocusReason);
    else if (_default && chain.contains(_default))
        _default->setFocus(Qt::TabFocusReason);
    else if (!chain.isEmpty())
        chain.first()->setFocus(Qt::TabFocusReason);
    else
        setFocus();
}

void DialogFrame::done(int result) {
    // Only the first result counts, so finished is emitted once.
    if (_finished) return;
    _finished = true;
    _open = false;
    _result = result;
    hide();
    // The focus goes back before finished is emitted; a widget deleted meanwhile is null and is
    // skipped.
    if (_previousFocus) _previousFocus->setFocus(Qt::OtherFocusReason);
    Q_EMIT finished(result);
    // Closed (and so deleted) a turn later, after whoever awaits the result has heard it.
    QTimer::singleShot(0, this, &QWidget::close);
}

QCoro::Task<int> DialogFrame::result() {
    // An already finished dialog answers at once with the stored result.
    if (_finished) co_return _result;
    // Heard through a relay that the awaiting frame owns: a dialog destroyed before it finished
    // (its window went) still answers, Rejected, instead of leaving the waiter hanging.
    auto relay = std::make_unique<DialogResultRelay>();
    DialogResultRelay* r = relay.get();
    connect(this, &DialogFrame::finished, r, &DialogResultRelay::answered);
    // The relay is the context of this connection, so the connection goes with the relay.
    connect(this, &QObject::destroyed, r, [r] { Q_EMIT r->answered(Rejected); });
    const int value = co_await qCoro(r, &DialogResultRelay::answered);
    co_return value;
}

void DialogFrame::fitContent() {
    if (!_window) return;
    // Capped at 24 units from each window edge, but never under 200: with the default width of
    // 400, a 500-wide window gives 400, a 300-wide one gives 252 and a 150-wide one gives 200.
    const int width = std::min(_look.width, std::max(200, _window->width() - 48));
    QLayout* layout = _card->layout();
    layout->invalidate();
    // Wrapping content, such as word-wrapped labels, reports its height for this exact width.
    const int wanted = layout->hasHeightForWidth() ? layout->totalHeightForWidth(width)
                                                   : layout->totalSizeHint().height();
    // The card is at least its layout's minimum height and at most the window's height less 48,
    // and that cap wins when the two conflict.
    const int height =
        std::min(std::max(wanted, layout->totalMinimumSize().height()), _window->height() - 48);
    _card->setFixedSize(width, height);
    // Centred in the scrim, which has the window's size.
    _card->move((this->width() - width) / 2, (this->height() - height) / 2);
    update();
}

void DialogFrame::place() {
    if (!_window) return;
    setGeometry(_window->rect());
    fitContent();
}

QList<QWidget*> DialogFrame::focusChain() const {
    QList<QWidget*> chain;
    // The card's controls in the order Tab visits them.
    for (QWidget* w = _card->nextInFocusChain(); w && w != _card; w = w->nextInFocusChain()) {
        if (!_card->isAncestorOf(w)) continue;
        // A repeated widget means the chain loops without reaching the card again, so the walk
        // ends there.
        if (chain.contains(w)) break;
        if (w->isVisibleTo(_card) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            chain.append(w);
    }
    return chain;
}

bool DialogFrame::focusNextPrevChild(bool next) {
    const QList<QWidget*> chain = focusChain();
    // Returning true even with no controls keeps Tab from leaving the frame for the window below.
    if (chain.isEmpty()) return true;
    const qsizetype at = chain.indexOf(QApplication::focusWidget());
    const qsizetype count = chain.size();
    // The index wraps around: with three controls, Shift+Tab from the first gives (0 + 2) % 3 = 2,
    // the last. Focus outside the chain goes to the first control.
    const qsizetype to = at < 0 ? 0 : (at + (next ? 1 : count - 1)) % count;
    chain.at(to)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

bool DialogFrame::eventFilter(QObject* watched, QEvent* event) {
    // While the frame is closed, window resizes are ignored; open() places it anyway.
    if (watched == _window && _open &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        place();
    // The flag stops a layout request that fitContent itself raises while it resizes the card from
    // running fitContent again inside it.
    if (watched == _card && event->type() == QEvent::LayoutRequest && !_fitting) {
        _fitting = true;
        fitContent();
        _fitting = false;
    }
    return QWidget::eventFilter(watched, event);
}

void DialogFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The card is a child widget and paints over this, so only the scrim and the card's shadow are
    // drawn here.
    painter.fillRect(rect(), scrimColour());
    painter.setRenderHint(QPainter::Antialiasing);
    ShadowLook shadow = _look.shadow;
    // The shadow's corners match the card's corners.
    shadow.radius = _look.radius;
    paintShadow(painter, QRectF(_card->geometry()), shadow);
}

void DialogFrame::mousePressEvent(QMouseEvent* event) {
    // The scrim takes every press; one outside the card closes only where the dialog allows.
    if (!_card->geometry().contains(event->position().toPoint()) && _look.outsideCloses) reject();
    // Every press is accepted, so none reaches the window under the scrim.
    event->accept();
}

void DialogFrame::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape:
            if (_look.escapeCloses) reject();
            // Escape is accepted even when it does not close the dialog, so it never reaches the
            // window.
            event->accept();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter: {
            // A focused push button of the card is the one meant; elsewhere (a field, a check
            // box, which Space flips) the default button.
            auto* focused = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
            // Checkable buttons are skipped, so Enter on a check box presses the default button
            // instead of flipping the box.
            if (focused && _card->isAncestorOf(focused) && !focused->isCheckable())
                focused->click();
            else if (_default && _default->isEnabled() && _default->isVisible())
                _default->click();
            event->accept();
            return;
        }
        default:
            // Other keys go to the base class.
            QWidget::keyPressEvent(event);
    }
}

}  // namespace tarnwick

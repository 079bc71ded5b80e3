/*
 * Runs the account pop-up: a floating panel built as a child of the trigger's window and kept open
 * only while _panel is set. showMenu builds the panel and installs an application-wide event
 * filter. The filter closes the panel on a press outside it or on Esc, and keeps it placed under
 * the trigger as the window moves or resizes. While open, any auth state change rebuilds the panel
 * with the new user. The panel's signals start detached coroutines for copying the ID, binding
 * phone or email, and logging out, which first close the menu.
 */
#include "shell/profile_menu.h"

#include <QApplication>
#include <QCoroTimer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include "auth/auth_provider.h"
#include "contact_masks.h"
#include "controls/logout_button.h"
#include "controls/server_text.h"
#include "controls/toast_helper.h"
#include "controls/user_avatar_widget.h"
#include "detached_task.h"
#include "dialogs/binding_dialogs.h"
#include "dialogs/confirm_dialog.h"
#include "infrastructure_providers.h"
#include "platform/clipboard.h"
#include "shell/navigator_service.h"
#include "shell/profile_menu_content.h"
#include "theme/app_colors.h"
#include "theme/card_shadow.h"
#include "theme/lucide_icons.h"

namespace tarnwick {

namespace {
// Elevation 8: the theme's shade at 18 %, 6 down, blur 16, under the panel's 12-unit corners.
ShadowLook panelShadow() {
    return {AppColors::withAlpha(AppColors::shade, 0.18), QPointF(0, 6), 16, 12};
}
}  // namespace

ProfileMenu::ProfileMenu(ProviderContainer& container, QWidget* trigger, LogoutCallback onLogout)
    : QObject(trigger), _container(container), _trigger(trigger), _onLogout(std::move(onLogout)) {
    // A closed menu ignores auth changes; an open one is rebuilt so it shows the new user.
    _auth = Watched(container, authProvider, this, &Auth::stateChanged, [this] {
        if (isOpen()) rebuild();
    });
}

ProfileMenu::~ProfileMenu() {
    qApp->removeEventFilter(this);
    // The panel's parent is the window, not this object, so it would outlive the menu without this
    // delete.
    delete _panel.data();
}

void ProfileMenu::toggle() {
    if (isOpen())
        hideMenu();
    else
        showMenu();
}

void ProfileMenu::showMenu() {
    // Does nothing once the trigger is gone or while the panel is already open.
    if (!_trigger || isOpen()) return;
    rebuild();
    // Installed on the application so presses anywhere, and the window's resize and move, reach
    // eventFilter.
    qApp->installEventFilter(this);
    if (_panel) _panel->focusFirst();
}

void ProfileMenu::rebuild() {
    // Read before the old panel is deleted; a null focus widget counts as no focus.
    const bool hadFocus = _panel && _panel->isAncestorOf(QApplication::focusWidget());
    // The old panel goes at once, and its shadow follows through the destroyed connection, before
    // the new one is made.
    delete _panel.data();
    QWidget* window = _trigger->window();
    // A child of the top-level window, so it floats over the page rather than sitting in the
    // trigger's layout.
    auto* panel = new ProfileMenuContent(_auth->state().user, window);
    _panel = panel;
    connect(panel, &ProfileMenuContent::copyRequested, this, &ProfileMenu::copyId);
    connect(panel, &ProfileMenuContent::phoneRequested, this,
            [this] { startDetached(bindPhone(), QStringLiteral("绑定手机号出错")); });
    connect(panel, &ProfileMenuContent::emailRequested, this,
            [this] { startDetached(bindEmail(), QStringLiteral("绑定邮箱出错")); });
    connect(panel, &ProfileMenuContent::logoutRequested, this,
            [this] { startDetached(logout(), QStringLiteral("退出登录出错")); });
    // The panel floats over the page at elevation 8: a soft shadow of its own, gone with it.
    auto* shadow = new CardShadow(panel, panelShadow(), window);
    // The shadow is parented to the window too, so it is deleted only when the panel it follows is
    // destroyed.
    connect(panel, &QObject::destroyed, shadow, &QObject::deleteLater);
    // Sized before place, which reads the panel's width.
    panel->adjustSize();
    place();
    panel->show();
    panel->raise();
    // Keyboard focus is moved into the new panel only when it was in the old one, so a rebuild
    // does not take focus from elsewhere.
    if (hadFocus) panel->focusPhoneRow();
}

void ProfileMenu::place() {
    if (!_panel || !_trigger) return;
    QWidget* window = _trigger->window();
    const QPoint corner = _trigger->mapTo(window, QPoint(_trigger->width(), _trigger->height()));
    // Right edges aligned, 8 below: a trigger whose bottom-right corner is at (900, 56) and a
    // 320-wide panel give (580, 64).
    _panel->move(corner.x() - _panel->width(), corner.y() + 8);
}

void ProfileMenu::hideMenu() {
    qApp->removeEventFilter(this);
    // Read before the panel is dropped, so focus can go back to the trigger.
    const bool hadFocus = _panel && _panel->isAncestorOf(QApplication::focusWidget());
    // Deferred because hideMenu runs from handlers of the panel's own signals, where the sender
    // must still exist when the handler returns.
    if (_panel) _panel->deleteLater();
    // Cleared at once so isOpen is false before the deferred delete happens.
    _panel.clear();
    if (hadFocus && _trigger) _trigger->setFocus(Qt::PopupFocusReason);
}

bool ProfileMenu::eventFilter(QObject* watched, QEvent* event) {
    // With no panel the filter does nothing.
    if (!_panel) return false;
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            // A press outside the panel closes it and still goes where it was meant to go; the
            // trigger's own press toggles, so it is left to the trigger.
            auto* widget = qobject_cast<QWidget*>(watched);
            // Only presses received by a window widget are checked; all others pass untouched.
            if (!widget || !widget->isWindow()) break;
            const QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            const QRect panel(_panel->mapToGlobal(QPoint(0, 0)), _panel->size());
            const QRect trigger =
                _trigger ? QRect(_trigger->mapToGlobal(QPoint(0, 0)), _trigger->size()) : QRect();
            // Both rectangles are global, like the press point; the press is not consumed, so it
            // still reaches its target.
            if (!panel.contains(global) && !trigger.contains(global)) hideMenu();
            break;
        }
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                auto* widget = qobject_cast<QWidget*>(watched);
                // Esc is handled only when it goes to the panel or a widget inside it, and is
                // consumed there.
                if (widget && (widget == _panel || _panel->isAncestorOf(widget))) {
                    hideMenu();
                    return true;
                }
            }
            break;
        case QEvent::Resize:
        case QEvent::Move:
            // Keeps the panel under the trigger when the window is resized or moved.
            if (_trigger && watched == _trigger->window()) place();
            break;
        default:
            break;
    }
    // Every other event goes on unchanged.
    return false;
}

void ProfileMenu::copyId(const QString& id) {
    // The clipboard is written only when its provider can be read; the toast is shown whenever the
    // trigger still exists.
    if (const auto clipboard = _container.tryRead(clipboardProvider)) clipboard->setText(id);
    if (_trigger) ToastHelper::showSuccess(_trigger, QStringLiteral("用户ID已复制"));
}

QCoro::Task<> ProfileMenu::bindPhone() {
    // Copied into the coroutine frame before hideMenu, so no step after a co_await reads a member
    // of this.
    QPointer<QWidget> window = _trigger ? _trigger->window() : nullptr;
    const std::shared_ptr<Auth> auth = _auth.shared();
    const std::optional<UserModel> user = auth->state().user;
    ProviderContainer& container = _container;
    hideMenu();
    // A bound number cannot be changed or removed here.
    if (!window || (user && user->phone && !user->phone->isEmpty())) co_return;
    const bool bound = co_await showBindDialog(window, container, ContactKind::phone);
    // User info is reloaded only when the dialog reports a new binding.
    if (bound) co_await auth->refreshUserInfo();
}

QCoro::Task<> ProfileMenu::bindEmail() {
    QPointer<QWidget> window = _trigger ? _trigger->window() : nullptr;
    const std::shared_ptr<Auth> auth = _auth.shared();
    const std::optional<UserModel> user = auth->state().user;
    ProviderContainer& container = _container;
    hideMenu();
    if (!window) co_return;
    // An absent or empty email opens the bind dialog; otherwise the change dialog gets the masked
    // address, which may itself be empty.
    const QString email = user ? user->email.value_or(QString()) : QString();
    bool done = false;
    if (!email.isEmpty()) {
        const std::optional<QString> masked = ContactMasks::maskEmail(email);
        done = co_await showChangeEmailDialog(window, container, masked);
    } else {
        done = co_await showBindDialog(window, container, ContactKind::email);
    }
    if (done) co_await auth->refreshUserInfo();
}

QCoro::Task<> ProfileMenu::logout() {
    // The coroutine resumes after an event-loop turn, when the menu may already be destroyed;
    // every resume checks self.
    QPointer<ProfileMenu> self(this);
    hideMenu();
    // After the current frame, over whatever the application's navigator shows.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (!self) co_return;
    auto* context = qobject_cast<QWidget*>(NavigatorService::instance().currentContext());
    // No mounted navigator, or one that is not a widget, ends the logout silently.
    if (!context) co_return;
    const std::optional<bool> confirmed = co_await confirmLogout(context);
    // An empty answer counts as no.
    if (!self || !confirmed.value_or(false)) co_return;
    // Copied so the callable stays alive for the whole await even if the menu is destroyed
    // meanwhile.
    const LogoutCallback onLogout = _onLogout;
    if (onLogout) co_await onLogout();
}

}  // namespace tarnwick

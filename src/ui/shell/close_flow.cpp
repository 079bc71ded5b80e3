/*
 * Carries out the window's close: carryOutClose hides to the tray or quits, and runCloseFlow takes
 * the behaviour from the saved preference, then from the lack of a tray, then from a confirmation
 * dialog, in that order.
 */
#include "shell/close_flow.h"

#include <QPointer>
#include <QWidget>

#include "dialogs/close_confirm_dialog.h"
#include "platform/window_manager.h"
#include "shell/tray_service.h"
#include "shell/window_state_listener.h"

namespace tarnwick {

bool trayAvailable() {
    return TrayService::instance().isInitialized();
}

QCoro::Task<> carryOutClose(CloseBehavior behavior) {
    const std::shared_ptr<WindowManager> window = WindowStateListener::instance().window();
    // Hiding needs all three: the tray choice, an initialised tray and a window; every other case,
    // exit included, quits.
    if (behavior == CloseBehavior::minimizeToTray && trayAvailable() && window) {
        window->hide();
        co_return;
    }
    co_await TrayService::instance().quit();
}

QCoro::Task<> runCloseFlow(QWidget* context, std::shared_ptr<Preferences> preferences) {
    if (preferences) {
        if (const std::optional<CloseBehavior> saved = getSavedCloseBehavior(*preferences)) {
            co_await carryOutClose(*saved);
            co_return;
        }
    }
    if (!trayAvailable()) {
        co_await carryOutClose(CloseBehavior::exit);
        co_return;
    }
    // A null context ends the flow with no dialog and the window left open.
    QPointer<QWidget> self(context);
    if (!self) co_return;
    // One confirmation at a time: a second close request while it shows changes nothing.
    for (const CloseConfirmDialog* open : self->window()->findChildren<CloseConfirmDialog*>())
        if (open->isOpen()) co_return;
    const std::optional<CloseBehavior> chosen =
        co_await CloseConfirmDialog::show(self, std::move(preferences));
    if (chosen) co_await carryOutClose(*chosen);
}

}  // namespace tarnwick

/*
 * Builds the signed-in window's top bar: logo and title, then customer service, settings and
 * profile buttons, then the window buttons. A WindowDragHandler lets a drag on the bar move the
 * window and a double click toggle maximised. The Auth notifier is watched so the bar repaints
 * whenever the sign-in state changes. The buttons open a dialog or start detached coroutines. The
 * sign-out coroutine is handed to ProfileMenu, which runs it.
 */
#include "shell/top_bar.h"

#include <QCoroTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <chrono>

#include "auth/auth_provider.h"
#include "detached_task.h"
#include "dialogs/customer_service_dialog.h"
#include "dialogs/settings_dialog.h"
#include "infrastructure_providers.h"
#include "shell/close_flow.h"
#include "shell/navigator.h"
#include "shell/navigator_service.h"
#include "shell/profile_menu.h"
#include "shell/tray_service.h"
#include "shell/window_buttons.h"
#include "shell/window_drag_handler.h"
#include "shell/window_state_listener.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/lucide_icons.h"

namespace tarnwick {

namespace {
// Gives every action button the same 40 × 40 size and 20 px icon, and reuses the tooltip as the
// accessible name.
QToolButton* squareButton(const QIcon& icon, const QString& tooltip, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("topBarButton"));
    button->setIcon(icon);
    button->setIconSize(QSize(20, 20));
    button->setFixedSize(40, 40);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}
}  // namespace

TopBar::TopBar(ProviderContainer& container, QWidget* parent)
    : QFrame(parent), _container(container) {
    setObjectName(QStringLiteral("topBar"));
    setFixedHeight(kHeight);
    // The bar redraws with the sign-in state; holding it also keeps the notifier alive.
    _auth = Watched(container, authProvider, this, &Auth::stateChanged, [this] { update(); });
    // The handler is parented to the bar, so it lives exactly as long as the bar; true enables the
    // double-click maximise toggle.
    new WindowDragHandler(this, true);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 8, 1);
    row->setSpacing(0);

    auto* logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("topBarLogo"));
    logo->setFixedSize(40, 40);
    logo->setPixmap(appLogo());
    row->addWidget(logo);
    row->addSpacing(12);
    auto* name = new QLabel(QStringLiteral("塔恩维克"), this);
    name->setObjectName(QStringLiteral("topBarTitle"));
    row->addWidget(name);
    row->addStretch(1);

    const AppColors::Role iconColour = AppColors::textSecondary;
    _customerService = squareButton(LucideIcons::controlIcon(QStringLiteral("headset"), iconColour),
                                    QStringLiteral("客服"), this);
    connect(_customerService, &QToolButton::clicked, this, [this] { openCustomerService(); });
    _settings = squareButton(LucideIcons::icon(QStringLiteral("settings"), iconColour, 20),
                             QStringLiteral("设置"), this);
    connect(_settings, &QToolButton::clicked, this, [this] { openSettings(); });
    _profile = squareButton(LucideIcons::icon(QStringLiteral("user"), iconColour, 20),
                            QStringLiteral("个人中心"), this);
    // The menu gets a factory that returns a fresh sign-out task each time it is called.
    _profileMenu = new ProfileMenu(container, _profile, [this] { return signOut(); });
    connect(_profile, &QToolButton::clicked, _profileMenu, &ProfileMenu::toggle);
    row->addWidget(_customerService);
    row->addSpacing(8);
    row->addWidget(_settings);
    row->addSpacing(8);
    row->addWidget(_profile);
    row->addSpacing(16);
    // The close button only runs requestClose; minimise and maximise are handled inside
    // WindowButtons.
    _windowButtons = new WindowButtons([this] { requestClose(); }, this);
    row->addWidget(_windowButtons);
}

void TopBar::openCustomerService() {
    // The dialog is parented to the bar, so it is deleted with the bar at the latest.
    auto* dialog = new CustomerServiceDialog(_container, _container.read(urlOpenerProvider), this);
    dialog->open();
}

void TopBar::openSettings() {
    // The task is started detached so the click handler returns immediately.
    startDetached(showSettingsDialog(this, _container), QStringLiteral("设置对话框出错"));
}

void TopBar::requestClose() {
    startDetached(runCloseFlow(this, _container.read(preferencesProvider)),
                  QStringLiteral("关闭窗口失败"));
}

QCoro::Task<> TopBar::signOut() {
    using namespace std::chrono_literals;
    // The guard is checked only after the sleep; the logout and the scope change run even if the
    // bar goes away during the first await.
    QPointer<TopBar> self(this);
    const auto auth = _auth.shared();  // kept alive across the awaits, whatever happens to the bar
    co_await auth->logout();
    WindowStateListener::instance().setScope(QStringLiteral("login"));
    co_await QCoro::sleepFor(300ms);
    // If the bar was destroyed while suspended, nothing is navigated.
    if (!self) co_return;
    // With no current context, or one that is not a Navigator, the call stops here. Otherwise the
    // stack is cut to its first route, and that route is replaced by "/".
    if (auto* navigator = qobject_cast<Navigator*>(NavigatorService::instance().currentContext())) {
        navigator->popUntilFirst();
        navigator->replace(QStringLiteral("/"));
    }
}

}  // namespace tarnwick

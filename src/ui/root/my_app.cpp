#include "root/my_app.h"

#include <QApplication>
#include <QEvent>
#include <QPixmapCache>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "auth/auth_provider.h"
#include "controls/dialog_frame.h"
#include "detached_task.h"
#include "dialogs/update_dialog.h"
#include "infrastructure_providers.h"
#include "memory_trim.h"
#include "navigation/shown_route.h"
#include "pages/sign_in/login_page.h"
#include "report_line.h"
#include "routes/route_config.h"
#include "shell/close_flow.h"
#include "shell/main_shell.h"
#include "shell/navigator.h"
#include "shell/navigator_service.h"
#include "shell/tray_service.h"
#include "shell/window_edge_resizer.h"
#include "shell/window_state_listener.h"
#include "theme/app_theme.h"
#include "theme/card_shadow.h"
#include "theme/theme_follower.h"
#include "update/update_notifier.h"

namespace tarnwick {

MyApp::MyApp(ProviderContainer& container, std::shared_ptr<NavigatorKey> navigatorKey,
             QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), _container(container) {
    // Frameless from the start: changing the flags later would rebuild the finished pages.
    setWindowTitle(QStringLiteral("塔恩维克"));
    setLocale(QLocale(QLocale::Chinese, QLocale::China));
    resize(kDefaultWidth, kDefaultHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _navigator = new Navigator(
        [&container](const QString& name, QWidget* host) {
            return RouteConfig::generateRoute(name, container, host);
        },
        QStringLiteral("/"), this);
    layout->addWidget(_navigator);
    if (navigatorKey) navigatorKey->attach(_navigator);
    // The state knows which route is on top: the navigator tells it of every change.
    _shownRoute = Watched(container, shownRouteProvider);
    _shownRoute->show(_navigator->currentRouteName());
    connect(_navigator, &Navigator::routeChanged, _shownRoute.get(), &ShownRoute::show);
    _auth = Watched(container, authProvider, this, &Auth::sessionExpired,
                    [this](const QString& username) { returnToLogin(username); });
    new WindowEdgeResizer(this);
    WindowStateListener::instance().setCloseRequestHandler([this] { handleCloseRequest(); });
    _releaseTimer.setSingleShot(true);
    _releaseTimer.setInterval(kReleaseDelayMs);
    connect(&_releaseTimer, &QTimer::timeout, this, &MyApp::releaseWhileHidden);
    // The look follows the system's light or dark setting while the client runs.
    if (const auto theme = container.tryRead(systemThemeProvider))
        _themeFollower = new ThemeFollower(theme, this);
    startDetached(TrayService::instance().initialize(), QStringLiteral("初始化托盘失败"));
}

MyApp::~MyApp() {
    WindowStateListener::instance().setCloseRequestHandler(nullptr);
}

void MyApp::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (isHidden()) _releaseTimer.start();  // hidden to the tray, not minimised
}

void MyApp::showEvent(QShowEvent* event) {
    _releaseTimer.stop();
    if (_navigator->hasReleasedPages()) {
        _navigator->rebuildPages();
        _heldWhileReleased.clear();  // the new pages watch what they show
    }
    QWidget::showEvent(event);
}

void MyApp::releaseWhileHidden() {
    if (!isHidden()) return;
    // A dialog waits on the page that opened it: everything stays until it is answered.
    for (const DialogFrame* dialog : findChildren<DialogFrame*>())
        if (dialog->isOpen()) return;
    std::vector<ProviderSubscription> held = _container.holdLiveEntries();
    const int released = _navigator->releasePages(
        [](QWidget* page) { return qobject_cast<MainShell*>(page) != nullptr; });
    if (released == 0) return;
    _heldWhileReleased = std::move(held);
    QPixmapCache::clear();
    clearShadowCache();
    // Once what the pages left to be deleted later has gone, the freed memory goes back.
    QTimer::singleShot(kTrimDelayMs, this, [this] {
        if (isHidden()) trimProcessMemory();
    });
    Q_EMIT pagesReleased();
}

void MyApp::handleCloseRequest() {
    if (_container.exists(updateNotifierProvider) &&
        _container.read(updateNotifierProvider)->isForcedUpdatePending())
        return;
    const auto preferences = _container.read(preferencesProvider);
    // The signed-in frame's close flow, as its close button runs it. Pages given back while the
    // window is hidden have no frame to ask over.
    if (_shownRoute->isSignedInRoute() && !_navigator->hasReleasedPages()) {
        startDetached(runCloseFlow(_navigator->currentWidget(), preferences),
                      QStringLiteral("关闭窗口失败"));
        return;
    }
    const CloseBehavior behavior =
        getSavedCloseBehavior(*preferences).value_or(CloseBehavior::minimizeToTray);
    startDetached(carryOutClose(behavior), QStringLiteral("关闭窗口失败"));
}

void MyApp::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (_firstFrameSeen) return;
    _firstFrameSeen = true;
    // The start-up benchmark waits for this line.
    if (qEnvironmentVariableIsSet("TARNWICK_REPORT_FIRST_FRAME"))
        reportLine(QByteArrayLiteral("first-frame"));
    QTimer::singleShot(0, this, [this] { Q_EMIT firstFrameShown(); });
}

void MyApp::finishUpdateCheck(const std::optional<ClientVersionCheckResponse>& offer) {
    if (offer && offer->hasUpdate) {
        const ClientVersionCheckResponse response = *offer;
        startDetached(showUpdateDialog(_navigator, _container, response),
                      QStringLiteral("更新对话框出错"));
    }
    Q_EMIT updateCheckFinished();
}

void MyApp::returnToLogin(const QString& username) {
    if (!_shownRoute->isSignedInRoute()) return;
    WindowStateListener::instance().setScope(QStringLiteral("login"));
    _navigator->popUntilFirst();
    _navigator->replace(QStringLiteral("/"));
    if (auto* page = qobject_cast<LoginPage*>(_navigator->currentWidget()))
        page->showNotice(QStringLiteral("登录已过期，请重新登录"), username);
}

}  // namespace tarnwick

// The signed-in frame on real widgets: the sidebar and the routes, the top bar's buttons, the
// window buttons, dragging and resizing the frameless window, and signing out.

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include "auth/auth_provider.h"
#include "client_fixture.h"
#include "controls/app_text_field.h"
#include "controls/error_banner.h"
#include "dialogs/customer_service_dialog.h"
#include "event_bus.h"
#include "navigation/navigation.h"
#include "pages/sign_in/login_page.h"
#include "root/my_app.h"
#include "shell/main_layout.h"
#include "shell/main_shell.h"
#include "shell/navigator.h"
#include "shell/navigator_service.h"
#include "shell/sidebar.h"
#include "shell/top_bar.h"
#include "shell/window_buttons.h"
#include "shell/window_draggable_area.h"
#include "shell/window_edge_resizer.h"
#include "shell/window_state_listener.h"
#include "shell_parts.h"
#include "sign_in_parts.h"

using namespace tarnwick;
using namespace tarnwick::test::sign_in;

namespace {
// The account the fixture registers and that the sign-in tests type into the login page.
const QString kUser = QStringLiteral("player01");
const QString kPassword = QStringLiteral("Secret 123");

// Returns the navigator's current page as a MainShell, or null when that page is something else,
// such as the login page or the /home page's layout.
MainShell* shell(MyApp& app) {
    return qobject_cast<MainShell*>(test::shell::navigatorOf(app)->currentWidget());
}
}  // namespace

class TestMainShell : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // /profile has no sidebar entry of its own, so the shell highlights the catalog, index 0.
    void sidebarFollowsTheRoute_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<int>("selected");
        QTest::newRow("catalog") << "/scripts" << 0;
        QTest::newRow("library") << "/my-scripts" << 1;
        QTest::newRow("profile highlights the catalog") << "/profile" << 0;
    }
    void sidebarFollowsTheRoute() {
        QFETCH(QString, route);
        QFETCH(int, selected);
        test::ClientFixture c;
        MyApp& app = c.root();
        app.show();
        // replace rather than push, so the stack holds only the route under test.
        test::shell::navigatorOf(app)->replace(route);
        Sidebar* sidebar = test::shell::sidebarOf(shell(app));
        // QTRY_COMPARE keeps processing events until the value matches, so a selection set by a
        // later event still passes.
        QTRY_COMPARE(sidebar->selectedIndex(), selected);
        // The shell put the route's destination on the sidebar: that one is drawn selected.
        QVERIFY(sidebar->item(selected)->property("selected").toBool());
    }

    // Each row: the route shown, the destination pressed, the route after.
    void destinations_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<int>("pressed");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("samePage");
        QTest::newRow("辅助库 on the catalog: nothing") << "/scripts" << 0 << "/scripts" << true;
        QTest::newRow("我的辅助 on the library: nothing")
            << "/my-scripts" << 1 << "/my-scripts" << true;
        QTest::newRow("catalog to library") << "/scripts" << 1 << "/my-scripts" << false;
        QTest::newRow("library to catalog") << "/my-scripts" << 0 << "/scripts" << false;
        QTest::newRow("profile to catalog") << "/profile" << 0 << "/scripts" << false;
        QTest::newRow("profile to library") << "/profile" << 1 << "/my-scripts" << false;
    }
    // before is captured so the test can tell whether pressing a destination built a new page:
    // rows that press the current destination expect the very same widget, and every other row
    // expects a different one.
    void destinations() {
        QFETCH(QString, route);
        QFETCH(int, pressed);
        QFETCH(QString, after);
        QFETCH(bool, samePage);
        test::ClientFixture c;
        MyApp& app = c.root();
        app.show();
        test::shell::navigatorOf(app)->replace(route);
        QTRY_VERIFY(shell(app)->isVisible());
        QWidget* before = test::shell::navigatorOf(app)->currentWidget();
        // The sidebar is looked up through the current shell, so it belongs to the page shown
        // before the press.
        QTest::mouseClick(test::shell::sidebarOf(shell(app))->item(pressed), Qt::LeftButton);
        QCOMPARE(test::shell::navigatorOf(app)->currentRouteName(), after);
        QCOMPARE(test::shell::navigatorOf(app)->currentWidget() == before, samePage);
        QCOMPARE(test::shell::navigatorOf(app)->count(), 1);  // replaced, not pushed
        // shell(app) is fetched again after the press because the current page may now be a new
        // MainShell.
        QTRY_COMPARE(test::shell::sidebarOf(shell(app))->selectedIndex(), pressed);
    }

    // The /home page hosts a MainLayout rather than a MainShell, so shell() would return null
    // here; the layout is found as a child of the current page instead. A sidebar press on this
    // page changes the navigation provider's current item and the selection, but not the route.
    void homeFollowsTheNavigationNotifier() {
        test::ClientFixture c;
        MyApp& app = c.root();
        app.show();
        test::shell::navigatorOf(app)->replace(QStringLiteral("/home"));
        auto* layout = test::shell::navigatorOf(app)->currentWidget()->findChild<MainLayout*>();
        QVERIFY(layout);
        QTest::mouseClick(test::shell::sidebarOf(layout)->item(1), Qt::LeftButton);
        QCOMPARE(c.container.read(navigationProvider)->state().currentItem, NavItem::myAssist);
        QCOMPARE(test::shell::sidebarOf(layout)->selectedIndex(), 1);
        QCOMPARE(test::shell::navigatorOf(app)->currentRouteName(),
                 QStringLiteral("/home"));  // no route change
    }

    // Each top-bar and window button must use its label as both tooltip and accessible name, be
    // reachable with Tab, and measure 40 by 40 inside a bar 64 high.
    void topBarButtonsAreNamedAndReachable() {
        test::ClientFixture c;
        MyApp& app = c.root();
        app.show();
        test::shell::navigatorOf(app)->replace(QStringLiteral("/scripts"));
        TopBar* bar = test::shell::topBarOf(shell(app));
        QCOMPARE(bar->height(), 64);
        const QList<QPair<QToolButton*, QString>> buttons = {
            {test::shell::topBarButton(bar, QStringLiteral("客服")), QStringLiteral("客服")},
            {test::shell::topBarButton(bar, QStringLiteral("设置")), QStringLiteral("设置")},
            {test::shell::topBarButton(bar, QStringLiteral("个人中心")),
             QStringLiteral("个人中心")},
            {test::shell::windowButton(bar, QStringLiteral("最小化")), QStringLiteral("最小化")},
            {test::shell::windowButton(bar, QStringLiteral("最大化")), QStringLiteral("最大化")},
            {test::shell::windowButton(bar, QStringLiteral("关闭")), QStringLiteral("关闭")}};
        for (const auto& [button, name] : buttons) {
            QCOMPARE(button->toolTip(), name);
            QCOMPARE(button->accessibleName(), name);
            // Testing the TabFocus bit accepts any policy that includes it, such as
            // Qt::StrongFocus.
            QVERIFY(button->focusPolicy() & Qt::TabFocus);
            QCOMPARE(button->size(), QSize(40, 40));
        }
        // Space on the focused customer-service button opens its dialog.
        QToolButton* customerService = test::shell::topBarButton(bar, QStringLiteral("客服"));
        customerService->setFocus();
        // The space key activates a focused button; QTRY_VERIFY waits in case the dialog opens on
        // a later event.
        QTest::keyClick(customerService, Qt::Key_Space);
        QTRY_VERIFY(app.findChild<CustomerServiceDialog*>());
    }

    void windowButtons() {
        test::ClientFixture c;
        MyApp& app = c.root();
        app.show();
        test::shell::navigatorOf(app)->replace(QStringLiteral("/scripts"));
        QToolButton* maximize = test::shell::windowButton(shell(app), QStringLiteral("最大化"));
        QTest::mouseClick(maximize, Qt::LeftButton);
        QVERIFY(c.window->maximized);
        QCOMPARE(c.preferences->getBool(QStringLiteral("login_window_maximized")),
                 std::optional<bool>(true));
        // A second press on the same button restores, and its tooltip reads 最大化 again.
        QTest::mouseClick(maximize, Qt::LeftButton);  // restores
        QVERIFY(!c.window->maximized);
        QCOMPARE(maximize->toolTip(), QStringLiteral("最大化"));
        QTest::mouseClick(test::shell::windowButton(shell(app), QStringLiteral("最小化")),
                          Qt::LeftButton);
        QVERIFY(c.window->minimized);
        QTest::mouseClick(test::shell::windowButton(shell(app), QStringLiteral("关闭")),
                          Qt::LeftButton);
        // Closing ends the process through the fixture's process object with exit code 0;
        // QTRY_COMPARE waits for it.
        QTRY_COMPARE(c.processes->exitCode, std::optional<int>(0));
    }

    // A drag on the top bar or the sign-in strip asks for a native move; where the platform
    // refuses, the window follows the pointer by hand.
    void draggingMovesTheWindow() {
        test::ClientFixture c;
        MyApp& app = c.root();
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        auto* strip = app.findChild<WindowDraggableArea*>();
        QVERIFY(strip);
        c.window->pos = QPointF(100, 100);
        // With native moves refused, the window follows the pointer by hand: the pointer moves by
        // (230 − 200, 45 − 20) = (30, 25), so the position goes from (100, 100) to (130, 125), and
        // the new x is saved as login_window_x.
        c.window->nativeMoves = false;
        QTest::mousePress(strip, Qt::LeftButton, {}, QPoint(200, 20));
        QTest::mouseMove(strip, QPoint(230, 45));
        QTest::mouseRelease(strip, Qt::LeftButton, {}, QPoint(230, 45));
        QCOMPARE(c.window->pos, QPointF(130, 125));
        QCOMPARE(c.preferences->getDouble(QStringLiteral("login_window_x")),
                 std::optional<double>(130));

        c.window->nativeMoves = true;
        c.window->log.clear();
        QTest::mousePress(strip, Qt::LeftButton, {}, QPoint(200, 20));
        QTest::mouseMove(strip, QPoint(260, 60));
        QTest::mouseRelease(strip, Qt::LeftButton, {}, QPoint(260, 60));
        QVERIFY(c.window->log.contains(QStringLiteral("startDragging")));
        QCOMPARE(c.window->pos, QPointF(130, 125));  // the platform moves it, not us

        // The main frame's top bar does the same, and a double click maximises.
        test::shell::navigatorOf(app)->replace(QStringLiteral("/scripts"));
        TopBar* bar = test::shell::topBarOf(shell(app));
        c.window->log.clear();
        QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(400, 30));
        // The native drag starts on the press alone, so the log is checked before the release.
        QVERIFY(c.window->log.contains(QStringLiteral("startDragging")));
        QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(400, 30));
        // A double click on the bar maximises.
        QTest::mouseDClick(bar, Qt::LeftButton, {}, QPoint(400, 30));
        QVERIFY(c.window->maximized);
    }

    void edgesResizeTheWindow() {
        test::ClientFixture c;
        MyApp& app = c.root();
        app.resize(1000, 760);
        app.setMinimumSize(800, 750);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        auto* resizer = app.findChild<WindowEdgeResizer*>();
        QVERIFY(resizer);
        // The window is 1000 by 760: a point 2 pixels from the top-left corner hits both the left
        // and top edges, points near the right or bottom border hit only that edge, and the centre
        // hits none.
        QCOMPARE(resizer->edgesAt(QPointF(2, 2)), Qt::LeftEdge | Qt::TopEdge);
        QCOMPARE(resizer->edgesAt(QPointF(998, 400)), Qt::Edges(Qt::RightEdge));
        QCOMPARE(resizer->edgesAt(QPointF(500, 758)), Qt::Edges(Qt::BottomEdge));
        QCOMPARE(resizer->edgesAt(QPointF(500, 400)), Qt::Edges());

        // The platform refuses a native resize: the right edge follows the pointer by hand,
        // never below the minimum width. The pointer reaches the native window first.
        QWindow* window = app.windowHandle();
        // Events go to the native QWindow rather than to a widget, since the resizer sees the
        // pointer there first.
        QTest::mousePress(window, Qt::LeftButton, {}, QPoint(998, 400));
        QTest::mouseMove(window, QPoint(1048, 400));
        QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(1048, 400));
        QCOMPARE(app.width(), 1050);
        QTest::mousePress(window, Qt::LeftButton, {}, QPoint(1048, 400));
        QTest::mouseMove(window, QPoint(500, 400));
        QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(500, 400));
        // The right edge moves from 1048 back to 500, so the width would be 1050 − 548 = 502; it
        // stops at the minimum width of 800.
        QCOMPARE(app.width(), 800);
        // Inside the window a press reaches the page as usual.
        QTest::mousePress(window, Qt::LeftButton, {}, QPoint(400, 400));
        QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(400, 400));
        QCOMPARE(app.width(), 800);
        // startResizing in the log shows that a native resize was asked for before the resizing by
        // hand.
        QVERIFY(c.window->log.contains(QStringLiteral("startResizing")));
    }

    // End to end: sign in on the login page, then sign out from the top bar's action.
    void signOutReturnsToTheLoginPageInTheLoginScope() {
        test::ClientFixture c;
        c.f.registerAccount(kUser, kPassword);
        // The login geometry is stored before the app exists, so the window can be checked against
        // it after signing out.
        c.preferences->setDouble(QStringLiteral("login_window_x"), 40);
        c.preferences->setDouble(QStringLiteral("login_window_y"), 50);
        auto key = NavigatorService::navigatorKey();
        // The navigator key is held by a process-wide service, so it is set only when none is
        // present yet.
        if (!NavigatorService::instance().hasNavigatorKey())
            NavigatorService::instance().setNavigatorKey(key);
        // The app is built directly with the key instead of through c.root().
        MyApp app(c.container, key);
        app.show();
        QVERIFY(test::signInOnTheLoginPage(app, kUser, kPassword));
        QCOMPARE(WindowStateListener::instance().scope(), QStringLiteral("main"));
        // The main window's position, 300 by 200, must be saved as main_window_x on sign out,
        // while the window returns to the stored login geometry of 40 by 50.
        c.window->setPosition(QPointF(300, 200));  // the user moves the main window
        // The pushed /profile page leaves two routes on the stack, so the route check after
        // signing out shows that the whole stack collapses to "/".
        test::shell::navigatorOf(app)->push(QStringLiteral("/profile"));

        QVERIFY(test::shell::signOutThroughTheMenu(shell(app)));
        QTRY_COMPARE(WindowStateListener::instance().scope(), QStringLiteral("login"));
        QCOMPARE(c.window->pos, QPointF(40, 50));  // back to the login geometry
        QTRY_COMPARE(test::shell::navigatorOf(app)->routeNames(), QStringList{QStringLiteral("/")});
        QVERIFY(qobject_cast<LoginPage*>(test::shell::navigatorOf(app)->currentWidget()));
        QVERIFY(!c.container.read(authProvider)->state().isAuthenticated());
        QCOMPARE(c.preferences->getDouble(QStringLiteral("main_window_x")),
                 std::optional<double>(300));
        // test::await runs the token manager's asynchronous check to completion.
        QVERIFY(!test::await(c.graph.tokenManager->hasValidToken()));
        // Detaches the key from the navigator before app is destroyed at the end of the scope.
        key->attach(nullptr);
    }

    // A sign-in that can no longer be renewed while the main frame shows: back to the login
    // page in the login scope, saying why, with the name filled in.
    void expiredSignInReturnsToTheLoginPage() {
        test::ClientFixture c;
        c.f.registerAccount(kUser, kPassword);
        MyApp& app = c.root();
        app.show();
        QVERIFY(test::signInOnTheLoginPage(app, kUser, kPassword));
        test::shell::navigatorOf(app)->push(QStringLiteral("/profile"));

        // A TokenExpiredEvent with reason refresh_failed on the event bus is all it takes to
        // return to the login page.
        c.graph.eventBus->emit<TokenExpiredEvent>(
            TokenExpiredEvent(QStringLiteral("refresh_failed")));
        QTRY_COMPARE(test::shell::navigatorOf(app)->routeNames(), QStringList{QStringLiteral("/")});
        QCOMPARE(WindowStateListener::instance().scope(), QStringLiteral("login"));
        auto* login = qobject_cast<LoginPage*>(test::shell::navigatorOf(app)->currentWidget());
        QVERIFY(login);
        QTRY_VERIFY(errorBanner(loginForm(login))->isVisibleTo(loginForm(login)));
        QCOMPARE(errorBanner(loginForm(login))->message(),
                 QStringLiteral("登录已过期，请重新登录"));
        QCOMPARE(usernameField(loginForm(login))->text(), kUser);
        // Waiting 50 ms lets the login page run its own start, and the expiry notice must still be
        // shown afterwards.
        QTest::qWait(50);  // the page's own start (clearing stale errors) keeps the notice
        QVERIFY(errorBanner(loginForm(login))->isVisibleTo(loginForm(login)));
        QVERIFY(!c.container.read(authProvider)->state().isAuthenticated());
    }
};

QTEST_MAIN(TestMainShell)
#include "tst_main_shell.moc"

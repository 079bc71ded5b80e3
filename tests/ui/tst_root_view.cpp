// The root view asks for updates once its first frame is drawn.

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "app_constants.h"
#include "client_fixture.h"
#include "control_parts.h"
#include "dialogs/update_dialog.h"
#include "infrastructure_providers.h"
#include "navigation/shown_route.h"
#include "pages/sign_in/login_page.h"
#include "root/my_app.h"
#include "shell/navigator.h"
#include "shell/navigator_service.h"
#include "shell_parts.h"
#include "test_support.h"
#include "update/update_notifier.h"
#include "update_parts.h"
#include "updater/app_updater.h"

using namespace tarnwick;

class TestRootView : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Sets the running version to 1.0.0, so the 1.1.0 advertised by the quiet service options
    // counts as newer.
    void initTestCase() { AppConstants::initialize(QStringLiteral("1.0.0"), QStringLiteral("1")); }

    void updateCheckAfterTheFirstFrame() {
        auto options = test::ServiceFixture::quietOptions();  // it advertises 1.1.0
        test::ClientFixture c(options);
        test::ServiceFixture& f = c.f;
        ProviderContainer& container = c.container;

        // The window is created but not yet shown, so no frame has been drawn.
        const auto window = c.startWindow();
        MyApp& app = *window;
        QCOMPARE(app.windowTitle(), QStringLiteral("塔恩维克"));
        // The spy is attached before the window is shown, so the single updateCheckFinished
        // emission cannot be missed.
        QSignalSpy finished(&app, &MyApp::updateCheckFinished);
        // Waiting 50 ms with no check-update request shows that the check does not start before
        // the first frame.
        QTest::qWait(50);
        QVERIFY(
            f.service
                ->requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/client/check-update"))
                .isEmpty());

        // The recorder captures log output from here on, covering the whole check.
        test::LogRecorder log;
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        QVERIFY(finished.wait(test::kClientWaitMs));
        QCOMPARE(
            f.service
                ->requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/client/check-update"))
                .size(),
            1);
        QVERIFY(container.read(updateNotifierProvider)->state().updateInfo->hasUpdate);
        // It found one: the update dialog shows it over the first route.
        UpdateDialog* dialog = nullptr;
        // The assignment inside the condition keeps the last dialog found, so it can be inspected
        // after QTRY_VERIFY succeeds.
        QTRY_VERIFY((dialog = app.findChild<UpdateDialog*>()) && dialog->isOpen());
        QCOMPARE(test::dialogTitleOf(dialog)->text(), QStringLiteral("发现新版本 1.1.0"));
        QVERIFY(test::update::infoLine(dialog).contains(QStringLiteral("当前版本：")));
        QCOMPARE(test::update::primaryButton(dialog)->text(), QStringLiteral("立即更新"));
        dialog->reject();
        // A newer version is no failure: the error log stays quiet about it.
        QVERIFY2(!log.text().contains(QStringLiteral("发现新版本")), qPrintable(log.text()));

        // Later frames do not ask again.
        app.update();
        // update schedules another frame and qWait lets it be drawn; the finished count staying at
        // 1 shows the check is not repeated.
        QTest::qWait(100);
        QCOMPARE(finished.count(), 1);
    }

    // The root view starts on "/" and hands its navigator to the global key while it lives.
    void startsOnTheLoginRouteAndRegistersItsNavigator() {
        test::ClientFixture c;
        // The key is shared and outlives the app's scope, so its context can be checked after the
        // app is destroyed.
        auto key = std::make_shared<NavigatorKey>();
        {
            // The app is built inside this block so that it is destroyed before the final check.
            MyApp app(c.container, key);
            QCOMPARE(test::shell::navigatorOf(app)->currentRouteName(), QStringLiteral("/"));
            QVERIFY(qobject_cast<LoginPage*>(test::shell::navigatorOf(app)->currentWidget()));
            QCOMPARE(key->context(), test::shell::navigatorOf(app));
            // The state hears of every route the navigator shows.
            const auto shown = c.container.read(shownRouteProvider);
            QCOMPARE(shown->name(), QStringLiteral("/"));
            test::shell::navigatorOf(app)->push(QStringLiteral("/register"));
            QCOMPARE(shown->name(), QStringLiteral("/register"));
            // Replacing "/register" with "/profile" makes the shown route a signed-in route.
            test::shell::navigatorOf(app)->replace(QStringLiteral("/profile"));
            QVERIFY(shown->isSignedInRoute());
            // Because of the replace, popping returns to the starting "/" route.
            QVERIFY(test::shell::navigatorOf(app)->pop());
            QCOMPARE(shown->name(), QStringLiteral("/"));
            QVERIFY(!shown->isSignedInRoute());
        }
        // Once the app is destroyed, the key no longer points at its navigator.
        QCOMPARE(key->context(), nullptr);
    }
};

QTEST_MAIN(TestRootView)
#include "tst_root_view.moc"

// The tray: initialisation, tooltips, click rules and quit, over fake platform pieces.

#include <QTemporaryDir>
#include <QTest>
#include <stdexcept>

#include "shell/tray_service.h"
#include "test_support.h"

using namespace tarnwick;
using test::await;

namespace {
// Stands in for the window: each call appends its name to `log` and updates `visible`/`focused`,
// which the tests set directly to choose which click rule applies. It starts visible and focused.
class FakeWindow final : public WindowControl {
public:
    bool isVisible() const override { return visible; }
    bool isFocused() const override { return focused; }
    QCoro::Task<> show() override {
        visible = true;
        log << QStringLiteral("show");
        co_return;
    }
    QCoro::Task<> hide() override {
        visible = false;
        // Hiding also drops focus, so a window hidden through this fake never reports itself as
        // focused.
        focused = false;
        log << QStringLiteral("hide");
        co_return;
    }
    QCoro::Task<> focus() override {
        focused = true;
        log << QStringLiteral("focus");
        co_return;
    }
    QCoro::Task<> destroy() override {
        log << QStringLiteral("destroy");
        co_return;
    }
    bool visible = true, focused = true;
    QStringList log;
};

// Builds a running-script state from whole seconds; for example, 3723 seconds is 1 h 2 min 3 s,
// which the tooltip shows as 01:02:03.
RunningAssistState running(const char* name, qint64 seconds, bool paused) {
    RunningAssistState s;
    s.scriptName = QString::fromUtf8(name);
    s.duration = std::chrono::seconds(seconds);
    s.isPaused = paused;
    return s;
}
}  // namespace

class TestTrayService : public QObject {
    Q_OBJECT

    std::shared_ptr<test::FakeTrayIcon> tray;
    std::shared_ptr<FakeWindow> window;
    std::shared_ptr<test::RecordingProcessRunner> processes;

private Q_SLOTS:
    // Runs before each test. The singleton is released and then configured with fresh fakes, so no
    // test sees the initialised state or recorded calls of an earlier one.
    void init() {
        tray = std::make_shared<test::FakeTrayIcon>();
        window = std::make_shared<FakeWindow>();
        processes = std::make_shared<test::RecordingProcessRunner>();
        TrayService::instance().release();
        TrayService::instance().configure(
            tray, window,
            std::make_shared<test::TestAppPaths>(QStringLiteral("/opt/tarnwick"),
                                                 QStringLiteral("/tmp")),
            processes);
    }

    void initialisation() {
        auto& service = TrayService::instance();
        await(service.initialize());
        QVERIFY(service.isInitialized());
        // The icon path is the application root given above plus assets/logo.ico. The tooltip and
        // the menu are set after the icon, in that order.
        QCOMPARE(tray->calls, (QStringList{QStringLiteral("icon:/opt/tarnwick/assets/logo.ico"),
                                           QStringLiteral("tooltip"), QStringLiteral("menu")}));
        QCOMPARE(tray->toolTip, QStringLiteral("塔恩维克"));
        QCOMPARE(tray->menu,
                 (QList<TrayMenuItem>{{QStringLiteral("show"), QStringLiteral("打开主界面")},
                                      {},
                                      {QStringLiteral("quit"), QStringLiteral("退出")}}));
        // The call count stays at three because a service that is already initialised makes no
        // further tray calls.
        await(service.initialize());  // a second call does nothing
        QCOMPARE(tray->calls.size(), 3);
    }

    void failureIsLoggedAndTheClientRunsOn() {
        // `ignoreMessage` expects exactly this critical text; the test fails if the message is
        // missing or worded differently.
        tray->failIcon = true;
        QTest::ignoreMessage(QtCriticalMsg, "初始化托盘失败\n  Error: no tray");
        await(TrayService::instance().initialize());
        QVERIFY(!TrayService::instance().isInitialized());
        // After a failed start the service is not initialised, so destroying it leaves the tray
        // icon alone.
        await(TrayService::instance().destroy());
        QVERIFY(!tray->destroyed);
    }

    void toolTips_data() {
        QTest::addColumn<bool>("hasState");
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<bool>("paused");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << false << qint64(0) << false
                              << QStringLiteral("塔恩维克 - 点击打开客户端");
        QTest::newRow("running") << true << qint64(3723) << false
                                 << QStringLiteral("钓鱼 - 运行中 01:02:03");
        QTest::newRow("paused 59:59")
            << true << qint64(3599) << true << QStringLiteral("钓鱼 - 已暂停 00:59:59");
        // Hours are not wrapped or capped at two digits: 360000 seconds gives 100:00:00.
        QTest::newRow("100 hours")
            << true << qint64(360000) << false << QStringLiteral("钓鱼 - 运行中 100:00:00");
    }
    void toolTips() {
        QFETCH(bool, hasState);
        QFETCH(qint64, seconds);
        QFETCH(bool, paused);
        QFETCH(QString, text);
        auto& service = TrayService::instance();
        await(service.initialize());
        service.updateRunningState(hasState ? std::optional(running("钓鱼", seconds, paused))
                                            : std::nullopt);
        // Waits for the tooltip rather than reading it at once, so the test does not assume the
        // update happens synchronously.
        QTRY_COMPARE(tray->toolTip, text);
    }

    void leftClicks() {
        await(TrayService::instance().initialize());
        // There are three left-click rules. A visible, focused window is hidden. A visible but
        // unfocused window is only focused. A hidden window is shown and then focused.
        window->visible = window->focused = true;
        tray->onLeftMouseDown();
        QTRY_COMPARE(window->log, QStringList{QStringLiteral("hide")});
        window->log.clear();
        window->visible = true;
        window->focused = false;
        tray->onLeftMouseDown();
        QTRY_COMPARE(window->log, QStringList{QStringLiteral("focus")});
        window->log.clear();
        window->visible = false;
        tray->onLeftMouseDown();
        QTRY_COMPARE(window->log, (QStringList{QStringLiteral("show"), QStringLiteral("focus")}));
    }

    void menuAndQuit() {
        await(TrayService::instance().initialize());
        tray->onRightMouseDown();
        // A right click only pops up the menu; the window is left as it was.
        QCOMPARE(tray->popUps, 1);
        window->visible = false;
        tray->onMenuItemClick(QStringLiteral("show"));
        QTRY_COMPARE(window->log, (QStringList{QStringLiteral("show"), QStringLiteral("focus")}));
        window->log.clear();
        tray->onMenuItemClick(QStringLiteral("quit"));
        // Quitting ends with exit code 0 through the process runner. By then the tray has been
        // destroyed, the window has been destroyed, and the service is no longer initialised.
        QTRY_COMPARE(processes->exitCode, std::optional<int>(0));
        QVERIFY(tray->destroyed);
        QCOMPARE(window->log, QStringList{QStringLiteral("destroy")});
        QVERIFY(!TrayService::instance().isInitialized());
    }
};

QTEST_MAIN(TestTrayService)
#include "tst_tray_service.moc"

// Window geometry per scope, with a fake window manager.

#include <QTest>
#include <QWindow>

#include "qt_window_manager.h"
#include "shell/tray_service.h"
#include "shell/window_state_listener.h"
#include "test_support.h"
#ifdef Q_OS_WIN
#include <windows.h>

#include "windows/windows_taskbar_progress.h"
#endif

using namespace tarnwick;

class TestWindowState : public QObject {
    Q_OBJECT
    std::shared_ptr<test::MemoryPreferences> prefs;

private Q_SLOTS:
    // The taskbar button's progress through the shell's own ITaskbarList3 (Wine has one), on a
    // native window: every state is accepted with S_OK.
    void taskbarProgressThroughTheShell() {
#ifndef Q_OS_WIN
        QSKIP("The taskbar button's progress exists on Windows only");
#else
        // A message-only window: the headless Wine of the test run has no desktop to put a
        // visible one on, and the shell's object takes any window handle.
        const HWND window = CreateWindowExW(0, L"STATIC", L"tarnwick taskbar test", 0, 0, 0, 0, 0,
                                            HWND_MESSAGE, nullptr, nullptr, nullptr);
        QVERIFY(window);
        {
            WindowsTaskbarProgress taskbar([window] { return quintptr(window); });
            taskbar.setNormal(0.25);
            QCOMPARE(taskbar.lastResult(), long(S_OK));
            taskbar.setPaused(0.5);
            QCOMPARE(taskbar.lastResult(), long(S_OK));
            taskbar.setError(1.0);
            QCOMPARE(taskbar.lastResult(), long(S_OK));
            taskbar.clear();
            QCOMPARE(taskbar.lastResult(), long(S_OK));
            // No window yet: nothing reaches the shell.
            WindowsTaskbarProgress early([] { return quintptr(0); });
            early.setNormal(0.5);
            QCOMPARE(early.lastResult(), long(E_HANDLE));
        }
        DestroyWindow(window);
#endif
    }

    void init() {
        WindowStateListener::instance().release();
        prefs = std::make_shared<test::MemoryPreferences>();
    }

    void firstStart() {
        auto window = std::make_shared<test::FakeWindowManager>();
        initWindowManager(window, prefs);
        QCOMPARE(window->size(), QSizeF(1000, 700));
        QVERIFY(window->centred);
        QVERIFY(!window->maximized);
        QCOMPARE(window->minimum, QSizeF(800, 750));
        QCOMPARE(window->title, QStringLiteral("塔恩维克"));
        QVERIFY(window->visible);
        QCOMPARE(window->log.first(), QStringLiteral("hideTitleBar"));
    }

    void eventsWriteTheCurrentScope() {
        auto window = std::make_shared<test::FakeWindowManager>();
        initWindowManager(window, prefs);
        window->setPosition(QPointF(120, 80));
        QCOMPARE(prefs->getDouble(QStringLiteral("login_window_x")), std::optional<double>(120));
        window->setSize(QSizeF(1100, 800));
        QCOMPARE(prefs->getDouble(QStringLiteral("login_window_width")),
                 std::optional<double>(1100));
        window->maximize();
        QCOMPARE(prefs->getBool(QStringLiteral("login_window_maximized")),
                 std::optional<bool>(true));
        // While maximised: moves are written, resizes are not.
        window->setPosition(QPointF(0, 0));
        QCOMPARE(prefs->getDouble(QStringLiteral("login_window_x")), std::optional<double>(0));
        window->setSize(QSizeF(1920, 1080));
        QCOMPARE(prefs->getDouble(QStringLiteral("login_window_width")),
                 std::optional<double>(1100));
        window->unmaximize();
        QCOMPARE(prefs->getBool(QStringLiteral("login_window_maximized")),
                 std::optional<bool>(false));
    }

    // The minimum size limits the user, not the size the window is given: the first start's
    // 1000 × 700 stays although the minimum height is 750.
    void minimumSizeLimitsOnlyTheUser() {
        QWidget widget(nullptr, Qt::Window | Qt::FramelessWindowHint);
        QtWindowManager window(&widget);
        window.setSize(QSizeF(1000, 700));
        window.setMinimumSize(QSizeF(800, 750));
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        QCOMPARE(window.size(), QSizeF(1000, 700));
        QCOMPARE(widget.windowHandle()->minimumSize(), QSize(800, 750));
    }

    // A close request from the system hides the window to the tray; with no tray icon (a
    // desktop without a notification area) it quits instead of leaving the client unreachable.
    void closeRequestHidesToTheTrayOrQuits() {
        auto window = std::make_shared<test::FakeWindowManager>();
        auto processes = std::make_shared<test::RecordingProcessRunner>();
        auto tray = std::make_shared<test::FakeTrayIcon>();
        TrayService::instance().release();
        TrayService::instance().configure(tray, nullptr, nullptr, processes);
        initWindowManager(window, prefs);
        test::await(TrayService::instance().initialize());
        QVERIFY(TrayService::instance().isInitialized());
        window->onEvent(WindowEvent::Close);
        QVERIFY(!window->visible);
        QVERIFY(!processes->exitCode);

        window->show();
        tray->failIcon = true;
        TrayService::instance().release();
        TrayService::instance().configure(tray, nullptr, nullptr, processes);
        test::await(TrayService::instance().initialize());  // refused: no icon
        window->onEvent(WindowEvent::Close);
        QTRY_COMPARE(processes->exitCode, std::optional<int>(0));
        TrayService::instance().release();
    }

    void scopeSwitchIgnoresItsOwnEvents() {
        prefs->setDouble(QStringLiteral("login_window_x"), 300);
        prefs->setDouble(QStringLiteral("login_window_y"), 200);
        auto window = std::make_shared<test::FakeWindowManager>();
        initWindowManager(window, prefs);
        QCOMPARE(window->position(), QPointF(300, 200));
        // No main geometry yet: default size, position kept, nothing written by the switch.
        WindowStateListener::instance().setScope(QStringLiteral("main"));
        QCOMPARE(window->size(), QSizeF(1000, 700));
        QCOMPARE(window->position(), QPointF(300, 200));
        QVERIFY(!prefs->contains(QStringLiteral("main_window_width")));
        QVERIFY(!prefs->contains(QStringLiteral("main_window_x")));
        QVERIFY(!WindowStateListener::instance().isApplying());
        // Maximise in the main scope, then "restart" and sign in again.
        window->maximize();
        QCOMPARE(prefs->getBool(QStringLiteral("main_window_maximized")),
                 std::optional<bool>(true));
        QCOMPARE(prefs->getBool(QStringLiteral("login_window_maximized")), std::nullopt);

        WindowStateListener::instance().release();
        auto restarted = std::make_shared<test::FakeWindowManager>();
        initWindowManager(restarted, prefs);
        QVERIFY(!restarted->maximized);  // the login geometry
        WindowStateListener::instance().setScope(QStringLiteral("main"));
        QVERIFY(restarted->maximized);
        WindowStateListener::instance().setScope(QStringLiteral("login"));
        QVERIFY(!restarted->maximized);
        QCOMPARE(prefs->getBool(QStringLiteral("main_window_maximized")),
                 std::optional<bool>(true));
    }

    void positionOnAMissingScreen() {
        // Saved while a second monitor stood to the right; it is gone now.
        prefs->setDouble(QStringLiteral("login_window_x"), 2500);
        prefs->setDouble(QStringLiteral("login_window_y"), 100);
        auto window = std::make_shared<test::FakeWindowManager>();
        initWindowManager(window, prefs);
        QVERIFY(window->centred);
        QVERIFY(window->position().x() < 1920);
        QVERIFY(isOnSomeScreen(QPointF(1900, 100), QSizeF(1000, 700), {QRectF(0, 0, 1920, 1080)}));
        QVERIFY(
            !isOnSomeScreen(QPointF(-1200, 100), QSizeF(1000, 700), {QRectF(0, 0, 1920, 1080)}));
    }
};

QTEST_MAIN(TestWindowState)
#include "tst_window_state.moc"

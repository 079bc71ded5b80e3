// Windows: the client's real window with the native frame's behaviour. WM_NCHITTEST at the
// edges, corners, top bar, a top-bar button, the maximise button and the client area; the
// style bits; maximising through the maximise button to the monitor's work area and back; a
// click on the tray icon after the taskbar has taken the focus, as a click there does, also
// before the client has handled the change of focus.

#include <windows.h>
#include <QApplication>
#include <QDeadlineTimer>
#include <QMap>
#include <QTest>
#include <QToolButton>
#include <atomic>
#include <thread>

#include "client_fixture.h"
#include "client_start.h"
#include "qt_tray_icon.h"
#include "qt_window_manager.h"
#include "root/my_app.h"
#include "shell/main_shell.h"
#include "shell/navigator.h"
#include "shell/top_bar.h"
#include "shell/tray_service.h"
#include "shell/window_buttons.h"
#include "shell_parts.h"

using namespace tarnwick;

namespace {
const QString kUser = QStringLiteral("frame01");
const QString kPassword = QStringLiteral("Secret 123");

HWND handleOf(const QWidget* w) {
    return reinterpret_cast<HWND>(w->winId());
}

// A point of the window in logical pixels, as the screen position Windows gives a message.
LPARAM screenPoint(const QWidget* window, QPointF logical) {
    RECT r{};
    GetWindowRect(handleOf(window), &r);
    const qreal scale = window->devicePixelRatioF();
    const int x = r.left + qRound(logical.x() * scale);
    const int y = r.top + qRound(logical.y() * scale);
    return MAKELPARAM(x, y);
}

LRESULT hitAt(const QWidget* window, QPointF logical) {
    return SendMessageW(handleOf(window), WM_NCHITTEST, 0, screenPoint(window, logical));
}

QString hitName(LRESULT code) {
    switch (code) {
        case HTCLIENT:
            return QStringLiteral("HTCLIENT");
        case HTCAPTION:
            return QStringLiteral("HTCAPTION");
        case HTLEFT:
            return QStringLiteral("HTLEFT");
        case HTRIGHT:
            return QStringLiteral("HTRIGHT");
        case HTTOP:
            return QStringLiteral("HTTOP");
        case HTBOTTOM:
            return QStringLiteral("HTBOTTOM");
        case HTTOPLEFT:
            return QStringLiteral("HTTOPLEFT");
        case HTTOPRIGHT:
            return QStringLiteral("HTTOPRIGHT");
        case HTBOTTOMLEFT:
            return QStringLiteral("HTBOTTOMLEFT");
        case HTBOTTOMRIGHT:
            return QStringLiteral("HTBOTTOMRIGHT");
        case HTMAXBUTTON:
            return QStringLiteral("HTMAXBUTTON");
        case HTNOWHERE:
            return QStringLiteral("HTNOWHERE");
        default:
            return QString::number(code);
    }
}

QRect rectOf(const RECT& r) {
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

QRect workAreaOf(HWND hwnd) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &info);
    return rectOf(info.rcWork);
}

QWidget* byName(QWidget* root, const QString& name) {
    for (QWidget* w : root->findChildren<QWidget*>())
        if (w->isVisible() && w->accessibleName() == name) return w;
    return nullptr;
}

QPointF centreOf(QWidget* w, QWidget* window) {
    return QPointF(w->mapTo(window, w->rect().center()));
}

// A top-level window of a class of its own on a thread of its own, as another program's window
// is: shown and made the foreground window; gone with this object. Showing it activates it
// already, and its thread goes on to make it the foreground window: inFront() waits for both,
// so that a later change of the foreground is not undone by this window's own.
class OtherWindow {
public:
    OtherWindow(const wchar_t* className, DWORD exStyle, DWORD style, QRect at) {
        _thread = std::thread([className, exStyle, style, at, this] {
            _threadId = GetCurrentThreadId();
            WNDCLASSW wc{};
            wc.lpfnWndProc = DefWindowProcW;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.lpszClassName = className;
            RegisterClassW(&wc);
            const HWND made =
                CreateWindowExW(exStyle, className, L"", style, at.x(), at.y(), at.width(),
                                at.height(), nullptr, nullptr, wc.hInstance, nullptr);
            MSG msg;
            PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
            hwnd = made;
            while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
                if (msg.message == WM_APP) {
                    ShowWindow(made, SW_SHOW);
                    SetForegroundWindow(made);
                    ++_broughtToFront;
                }
                DispatchMessageW(&msg);
            }
            DestroyWindow(made);
            _done = true;
        });
        while (!hwnd) QTest::qWait(5);
        bringToFront();
    }
    ~OtherWindow() {
        PostThreadMessageW(_threadId, WM_QUIT, 0, 0);
        while (!_done) QTest::qWait(5);
        _thread.join();
    }
    OtherWindow(const OtherWindow&) = delete;
    OtherWindow& operator=(const OtherWindow&) = delete;
    void bringToFront() {
        ++_askedToFront;
        PostThreadMessageW(_threadId, WM_APP, 0, 0);
    }
    // Whether its thread has done every bringToFront() and the window has the foreground.
    bool inFront() const {
        return _broughtToFront == _askedToFront && GetForegroundWindow() == hwnd;
    }
    std::atomic<HWND> hwnd = nullptr;

private:
    std::thread _thread;
    std::atomic<DWORD> _threadId = 0;
    std::atomic<bool> _done = false;
    std::atomic<int> _askedToFront = 0;
    std::atomic<int> _broughtToFront = 0;
};

// Waits for `window` to be in front while this thread handles only the messages other threads
// send it (the system's activation messages among them), none of its queue: the toolkit's own
// events, the change of its active window among them, wait until later.
bool inFrontWithoutTheClientsEvents(const OtherWindow& window) {
    const QDeadlineTimer deadline(test::kClientWaitMs);
    while (!window.inFront()) {
        if (deadline.hasExpired()) return false;
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_SENDMESSAGE);
    }
    return true;
}
}  // namespace

class TestNativeFrame : public QObject {
    Q_OBJECT

    std::unique_ptr<test::ClientFixture> c;
    std::unique_ptr<MyApp> app;
    std::shared_ptr<test::FakeTrayIcon> tray = std::make_shared<test::FakeTrayIcon>();

    // The real window of the signed-in client as start-up makes it, on the catalog.
    MyApp* window() {
        if (app) return app.get();
        c = std::make_unique<test::ClientFixture>();
        if (!c->signIn(kUser, kPassword)) return nullptr;
        ShellPieces shell;
        shell.windowManager = [](QWidget* root) { return std::make_shared<QtWindowManager>(root); };
        const auto control = std::make_shared<QtWindowControl>();
        shell.trayIcon = tray;
        shell.windowControl = control;
        shell.attachWindow = [control](QWidget* root) { control->setWindow(root); };
        app = startShell(c->container, c->platform, shell);
        test::shell::navigatorOf(*app)->replace(QStringLiteral("/scripts"));
        if (!QTest::qWaitForWindowExposed(app.get())) return nullptr;
        return app.get();
    }

private Q_SLOTS:
    void cleanupTestCase() {
        app.reset();
        c.reset();
    }

    void styleBits() {
        MyApp* w = window();
        QVERIFY(w);
        const LONG_PTR style = GetWindowLongPtrW(handleOf(w), GWL_STYLE);
        const LONG_PTR exStyle = GetWindowLongPtrW(handleOf(w), GWL_EXSTYLE);
        qInfo("style 0x%08llx, extended 0x%08llx", static_cast<unsigned long long>(style),
              static_cast<unsigned long long>(exStyle));
        const std::pair<LONG_PTR, const char*> bits[] = {{WS_THICKFRAME, "WS_THICKFRAME"},
                                                         {WS_CAPTION, "WS_CAPTION"},
                                                         {WS_MINIMIZEBOX, "WS_MINIMIZEBOX"},
                                                         {WS_MAXIMIZEBOX, "WS_MAXIMIZEBOX"},
                                                         {WS_SYSMENU, "WS_SYSMENU"}};
        QStringList missing;
        for (const auto& [bit, name] : bits)
            if ((style & bit) != bit) missing << QString::fromLatin1(name);
        QCOMPARE(missing, QStringList());
        QVERIFY2(!(style & WS_POPUP), "a bare popup window");
        QVERIFY2(!(exStyle & WS_EX_LAYERED), "a layered (translucent) window");
        // No non-client area: the client is the whole window.
        RECT window{}, client{};
        GetWindowRect(handleOf(w), &window);
        GetClientRect(handleOf(w), &client);
        QCOMPARE(QSize(client.right, client.bottom),
                 QSize(window.right - window.left, window.bottom - window.top));
    }

    void hitTests_data() {
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("expected");
        QTest::newRow("left edge") << QStringLiteral("left") << int(HTLEFT);
        QTest::newRow("right edge") << QStringLiteral("right") << int(HTRIGHT);
        QTest::newRow("top edge") << QStringLiteral("top") << int(HTTOP);
        QTest::newRow("bottom edge") << QStringLiteral("bottom") << int(HTBOTTOM);
        QTest::newRow("top-left corner") << QStringLiteral("topLeft") << int(HTTOPLEFT);
        QTest::newRow("top-right corner") << QStringLiteral("topRight") << int(HTTOPRIGHT);
        QTest::newRow("bottom-left corner") << QStringLiteral("bottomLeft") << int(HTBOTTOMLEFT);
        QTest::newRow("bottom-right corner") << QStringLiteral("bottomRight") << int(HTBOTTOMRIGHT);
        QTest::newRow("top bar") << QStringLiteral("topBar") << int(HTCAPTION);
        QTest::newRow("top bar's title") << QStringLiteral("title") << int(HTCAPTION);
        QTest::newRow("top-bar button 设置") << QStringLiteral("settings") << int(HTCLIENT);
        QTest::newRow("最小化") << QStringLiteral("minimize") << int(HTCLIENT);
        QTest::newRow("最大化") << QStringLiteral("maximize") << int(HTMAXBUTTON);
        QTest::newRow("关闭") << QStringLiteral("close") << int(HTCLIENT);
        QTest::newRow("client area") << QStringLiteral("client") << int(HTCLIENT);
    }
    void hitTests() {
        QFETCH(QString, where);
        QFETCH(int, expected);
        MyApp* w = window();
        QVERIFY(w);
        const qreal width = w->width(), height = w->height();
        QPointF at;
        if (where == QLatin1String("left"))
            at = {2, height / 2};
        else if (where == QLatin1String("right"))
            at = {width - 2, height / 2};
        else if (where == QLatin1String("top"))
            at = {width / 2, 2};
        else if (where == QLatin1String("bottom"))
            at = {width / 2, height - 2};
        else if (where == QLatin1String("topLeft"))
            at = {2, 2};
        else if (where == QLatin1String("topRight"))
            at = {width - 2, 2};
        else if (where == QLatin1String("bottomLeft"))
            at = {2, height - 2};
        else if (where == QLatin1String("bottomRight"))
            at = {width - 2, height - 2};
        else if (where == QLatin1String("topBar"))
            at = {width / 2, 32};
        else if (where == QLatin1String("client"))
            at = {width / 2, height / 2};
        else if (where == QLatin1String("title")) {
            QWidget* title = w->findChild<QWidget*>(QStringLiteral("topBarTitle"));
            QVERIFY(title);
            at = centreOf(title, w);
        } else {
            const QMap<QString, QString> names{
                {QStringLiteral("settings"), QStringLiteral("设置")},
                {QStringLiteral("minimize"), QStringLiteral("最小化")},
                {QStringLiteral("maximize"), QStringLiteral("最大化")},
                {QStringLiteral("close"), QStringLiteral("关闭")}};
            QWidget* button = byName(w, names.value(where));
            QVERIFY2(button, qPrintable(where));
            at = centreOf(button, w);
        }
        const LRESULT answer = hitAt(w, at);
        qInfo("%-22s at (%4.0f, %4.0f): %s", qPrintable(where), at.x(), at.y(),
              qPrintable(hitName(answer)));
        QCOMPARE(hitName(answer), hitName(expected));
    }

    void maximiseButtonIsDrawnByTheClient() {
        MyApp* w = window();
        QVERIFY(w);
        auto* maximize = qobject_cast<QToolButton*>(byName(w, QStringLiteral("最大化")));
        QVERIFY(maximize);
        const LPARAM at = screenPoint(w, centreOf(maximize, w));
        // Without the frame the system would track the press itself, in a loop of its own.
        QCOMPARE(hitName(SendMessageW(handleOf(w), WM_NCHITTEST, 0, at)), hitName(HTMAXBUTTON));
        // Pointer input is posted, as the system queues it (the toolkit filters it there).
        PostMessageW(handleOf(w), WM_NCMOUSEMOVE, HTMAXBUTTON, at);
        QTRY_VERIFY(maximize->underMouse());
        QVERIFY(!maximize->isDown());
        PostMessageW(handleOf(w), WM_NCLBUTTONDOWN, HTMAXBUTTON, at);
        QTRY_VERIFY(maximize->isDown());
        QVERIFY(!IsZoomed(handleOf(w)));  // a press alone changes nothing
        PostMessageW(handleOf(w), WM_NCMOUSELEAVE, 0, 0);
        QTRY_VERIFY(!maximize->underMouse());
        QVERIFY(!maximize->isDown());
    }

    void maximisesToTheWorkAreaAndBack() {
        MyApp* w = window();
        QVERIFY(w);
        const HWND hwnd = handleOf(w);
        RECT before{};
        GetWindowRect(hwnd, &before);
        QWidget* maximize = byName(w, QStringLiteral("最大化"));
        QVERIFY(maximize);
        LPARAM at = screenPoint(w, centreOf(maximize, w));
        QCOMPARE(hitName(SendMessageW(hwnd, WM_NCHITTEST, 0, at)), hitName(HTMAXBUTTON));
        PostMessageW(hwnd, WM_NCLBUTTONDOWN, HTMAXBUTTON, at);
        PostMessageW(hwnd, WM_NCLBUTTONUP, HTMAXBUTTON, at);
        QTRY_VERIFY(IsZoomed(hwnd));
        const QRect work = workAreaOf(hwnd);
        RECT window{}, client{};
        GetWindowRect(hwnd, &window);
        GetClientRect(hwnd, &client);
        POINT origin{0, 0};
        ClientToScreen(hwnd, &origin);
        const QRect clientOnScreen(QPoint(origin.x, origin.y), QSize(client.right, client.bottom));
        qInfo("work area %d,%d %dx%d; maximised window %d,%d %dx%d; client %d,%d %dx%d", work.x(),
              work.y(), work.width(), work.height(), int(window.left), int(window.top),
              int(window.right - window.left), int(window.bottom - window.top), clientOnScreen.x(),
              clientOnScreen.y(), clientOnScreen.width(), clientOnScreen.height());
        QCOMPARE(clientOnScreen, work);
        QTRY_COMPARE(QRectF(w->geometry()).toRect().size(), work.size());
        // Maximised: the edges are the pages', the top bar still moves the window.
        QCOMPARE(hitName(hitAt(w, {2, w->height() / 2.0})), hitName(HTCLIENT));
        QCOMPARE(hitName(hitAt(w, {w->width() / 2.0, 2})), hitName(HTCAPTION));
        at = screenPoint(w, centreOf(maximize, w));
        QCOMPARE(hitName(SendMessageW(hwnd, WM_NCHITTEST, 0, at)), hitName(HTMAXBUTTON));
        PostMessageW(hwnd, WM_NCLBUTTONDOWN, HTMAXBUTTON, at);
        PostMessageW(hwnd, WM_NCLBUTTONUP, HTMAXBUTTON, at);
        QTRY_VERIFY(!IsZoomed(hwnd));
        RECT after{};
        GetWindowRect(hwnd, &after);
        QCOMPARE(rectOf(after), rectOf(before));
    }

    // The taskbar (a stand-in of the shell's class, on a thread of its own) has the focus when
    // the click arrives, as a click on the notification area leaves it.
    void trayClickAfterTheTaskbarTookTheFocus() {
        MyApp* w = window();
        QVERIFY(w);
        QTRY_VERIFY(TrayService::instance().isInitialized());
        SetForegroundWindow(handleOf(w));
        QTRY_VERIFY(w->isActiveWindow());
        OtherWindow taskbar(L"Shell_TrayWnd", WS_EX_TOPMOST | WS_EX_TOOLWINDOW, WS_POPUP,
                            QRect(0, 728, 1024, 40));
        QTRY_VERIFY(taskbar.inFront());
        QTRY_VERIFY(!w->isActiveWindow());
        tray->onLeftMouseDown();
        QTRY_VERIFY2(!w->isVisible(), "the window in front stays after a click on the tray icon");
        tray->onLeftMouseDown();
        QTRY_VERIFY(w->isVisible());
        QTRY_VERIFY(w->isActiveWindow());
        // Behind another window: the click brings it to the front and leaves it shown.
        OtherWindow other(L"TarnwickTestOther", 0, WS_OVERLAPPEDWINDOW, QRect(50, 50, 600, 400));
        QTRY_VERIFY(other.inFront());
        taskbar.bringToFront();
        QTRY_VERIFY(taskbar.inFront());
        tray->onLeftMouseDown();
        QTRY_VERIFY(w->isActiveWindow());
        QVERIFY(w->isVisible());
        QCOMPARE(GetForegroundWindow(), handleOf(w));
    }

    // The click arrives before the client has handled the change of focus: the toolkit still
    // counts the window as the active one, while the system has given the foreground to another
    // window over it and then to the taskbar. The click brings the window to the front, as it
    // does once the client has caught up; it does not hide it.
    void trayClickBeforeTheClientSawTheFocusGo() {
        MyApp* w = window();
        QVERIFY(w);
        QTRY_VERIFY(TrayService::instance().isInitialized());
        if (!w->isVisible()) tray->onLeftMouseDown();
        QTRY_VERIFY(w->isVisible());
        OtherWindow taskbar(L"Shell_TrayWnd", WS_EX_TOPMOST | WS_EX_TOOLWINDOW, WS_POPUP,
                            QRect(0, 728, 1024, 40));
        QTRY_VERIFY(taskbar.inFront());
        SetForegroundWindow(handleOf(w));
        QTRY_COMPARE(GetForegroundWindow(), handleOf(w));
        QTRY_COMPARE(QApplication::activeWindow(), w);
        // From here on the toolkit's events wait.
        OtherWindow other(L"TarnwickTestOther", 0, WS_OVERLAPPEDWINDOW, QRect(50, 50, 600, 400));
        QVERIFY(inFrontWithoutTheClientsEvents(other));
        taskbar.bringToFront();
        QVERIFY(inFrontWithoutTheClientsEvents(taskbar));
        QCOMPARE(QApplication::activeWindow(), w);  // the toolkit has not caught up
        tray->onLeftMouseDown();
        QTRY_VERIFY(w->isActiveWindow());
        QVERIFY(w->isVisible());
        QCOMPARE(GetForegroundWindow(), handleOf(w));
    }
};

QTEST_MAIN(TestNativeFrame)
#include "tst_native_frame.moc"

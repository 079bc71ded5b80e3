// The Windows window's plain rules: the client frame's hit tests (resize edges and corners,
// caption, controls on it and the maximise button) at the monitor scales users have, and what
// counts as the window in front when a click on the notification area has taken the focus; and
// the arguments that open Explorer on a file's folder with the file selected; a file time as
// milliseconds.

#include <QTest>

#include "windows/explorer_select.h"
#include "windows/file_probe_windows.h"
#include "windows/frame_hit_test.h"
#include "windows/tray_click_rules.h"

using namespace tarnwick;

// Table-driven QtTest cases pin down plain functions behind the custom Windows frame, each called
// with built values so no window is needed. frameHitTest takes a query holding a point and window
// size in device pixels, the scale and whether the window can be resized, together with a logical
// layout, and says which part of the frame the point is on. The other cases cover the resize
// band's width, the client rect of a maximised window, window size across a DPI change, taskbar
// window classes, whether the client is in front after a notification-area click, Explorer's
// select arguments and FILETIME conversion. The metatype declarations let three of these types
// serve as QTest columns.
Q_DECLARE_METATYPE(FrameHit)
Q_DECLARE_METATYPE(WindowAbove)
Q_DECLARE_METATYPE(ForegroundWindow)

namespace {
// A 1000 × 700 main window: the top bar (64 high) is the caption, "设置" a control on it, then
// "最大化".
WindowFrameLayout mainWindow() {
    // The layout stays in logical units; answers() scales only the query, so these same rectangles
    // serve at every scale.
    WindowFrameLayout layout;
    // The caption runs from y 0 up to but not including 64: the rows put 63.5 inside it and 64
    // below it.
    layout.captionAreas << QRectF(0, 0, 1000, 64);
    layout.controls << QRectF(820, 12, 40, 40) << QRectF(900, 12, 40, 40);
    // This is the same rectangle as the second control, yet the rows expect MaximizeButton at
    // (910, 30), so the button is tested before the controls list.
    layout.maximizeButton = QRectF(900, 12, 40, 40);
    return layout;
}

// The sign-in page: a 40-high strip over the page, its close button laid over it.
WindowFrameLayout signInPage() {
    WindowFrameLayout layout;
    layout.captionAreas << QRectF(0, 0, 1000, 40);
    // No maximise button is set here; the close button, at x 952 to 984, lies inside the strip, so
    // a point on it is Client while the rest of the strip is Caption.
    layout.controls << QRectF(952, 8, 32, 32);
    return layout;
}

// Scales of 100, 125, 150 and 200 percent; every row of answers_data runs at all four, so its 26
// rows make 104 cases.
const qreal kScales[] = {1.0, 1.25, 1.5, 2.0};
}  // namespace

// Each slot calls one function with plain values and compares the result; a _data slot feeds the
// test of the same name one row at a time.
class TestFrameHitTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A file's ChangeTime as the digest state of a partial file keeps it: FILETIME's 100 ns steps
    // since 1601 as milliseconds since 1970.
    void fileTimesAsMilliseconds() {
        // FILETIME counts 100 ns steps, 10,000 to a millisecond; this constant is the count at the
        // Unix epoch, so it has to come out as 0.
        QCOMPARE(windows::fileTimeToMs(116444736000000000LL), qint64(0));
        // 2023-11-14 22:13:20.123 UTC, and 9,999 steps more still in the same millisecond.
        const qint64 at = 116444736000000000LL + 1700000000123LL * 10000;
        QCOMPARE(windows::fileTimeToMs(at), qint64(1700000000123));
        // 9,999 steps past is still under one millisecond, so the remainder is dropped, not
        // rounded up.
        QCOMPARE(windows::fileTimeToMs(at + 9999), qint64(1700000000123));
        QCOMPARE(windows::fileTimeToMs(at + 10000), qint64(1700000000124));
    }

    void answers_data() {
        // Rows are named with their scale through "%s at %.2f", so a failure names both the row
        // and the scale it ran at.
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<bool>("signIn");
        QTest::addColumn<QPointF>("logical");
        QTest::addColumn<bool>("maximized");
        QTest::addColumn<FrameHit>("expected");
        struct Row {
            const char* name;
            bool signIn;
            QPointF at;
            bool maximized;
            FrameHit hit;
        };
        // With the band at 6 and scale 1, x 2 is Left and 997, 3 from the right edge, is Right,
        // while 993, 7 from it, is Client. At 1.25 the band is 8 and 993 maps to 1241.25 in a
        // 1250-wide window, 8.75 from the edge, so it is still Client. The corners reach further
        // along each edge than the band is deep: (12, 2) is TopLeft and (998, 12) TopRight, but
        // (20, 2) is plain Top.
        const Row rows[] = {
            {"left edge", false, {2, 350}, false, FrameHit::Left},
            {"right edge", false, {997, 350}, false, FrameHit::Right},
            {"bottom edge", false, {500, 698}, false, FrameHit::Bottom},
            {"top edge over the caption", false, {500, 2}, false, FrameHit::Top},
            {"top edge over the maximise button", false, {910, 1}, false, FrameHit::Top},
            {"top-left corner", false, {2, 2}, false, FrameHit::TopLeft},
            {"top-left, along the top", false, {12, 2}, false, FrameHit::TopLeft},
            {"along the top past the corner", false, {20, 2}, false, FrameHit::Top},
            {"top-right, along the right edge", false, {998, 12}, false, FrameHit::TopRight},
            {"bottom-left corner", false, {3, 690}, false, FrameHit::BottomLeft},
            {"bottom-right corner", false, {998, 698}, false, FrameHit::BottomRight},
            {"just inside the right band", false, {993, 350}, false, FrameHit::Client},
            {"caption", false, {300, 30}, false, FrameHit::Caption},
            {"caption below the top band", false, {300, 7}, false, FrameHit::Caption},
            {"caption's last line", false, {300, 63.5}, false, FrameHit::Caption},
            {"below the caption", false, {300, 64}, false, FrameHit::Client},
            {"a top-bar button", false, {830, 30}, false, FrameHit::Client},
            {"maximise button", false, {910, 30}, false, FrameHit::MaximizeButton},
            {"client area", false, {500, 300}, false, FrameHit::Client},
            {"maximised: no left edge", false, {2, 350}, true, FrameHit::Client},
            {"maximised: the top is caption", false, {500, 2}, true, FrameHit::Caption},
            {"maximised: no corner", false, {998, 698}, true, FrameHit::Client},
            {"maximised: maximise button", false, {905, 13}, true, FrameHit::MaximizeButton},
            {"sign-in strip", true, {300, 20}, false, FrameHit::Caption},
            {"sign-in close button on the strip", true, {960, 20}, false, FrameHit::Client},
            {"sign-in page below the strip", true, {300, 41}, false, FrameHit::Client},
        };
        // Rows marked maximised turn resizing off: no edge or corner is reported, the top band
        // becomes Caption, edges become Client, and the maximise button still answers.
        for (const qreal scale : kScales)
            for (const Row& row : rows)
                QTest::addRow("%s at %.2f", row.name, scale)
                    << scale << row.signIn << row.at << row.maximized << row.hit;
    }
    void answers() {
        QFETCH(qreal, scale);
        QFETCH(bool, signIn);
        QFETCH(QPointF, logical);
        QFETCH(bool, maximized);
        QFETCH(FrameHit, expected);
        FrameHitQuery query;
        query.scale = scale;
        // The size and the point are the logical values times the scale, while the expected answer
        // is the same at every scale; that fixes that the band and the layout follow the monitor
        // scale.
        query.windowSize = QSizeF(1000, 700) * scale;
        query.point = logical * scale;
        // Being maximised is given to the query only as resizable being false.
        query.resizable = !maximized;
        QCOMPARE(frameHitTest(query, signIn ? signInPage() : mainWindow()), expected);
    }

    void outsideTheWindowIsNotTheFrame() {
        FrameHitQuery query;
        query.windowSize = QSizeF(1000, 700);
        // x -1 lies left of the window and y 700 is one past its last row. Points off the window
        // are Client, not an edge, even within the band's reach of one.
        query.point = QPointF(-1, 300);
        QCOMPARE(frameHitTest(query, mainWindow()), FrameHit::Client);
        query.point = QPointF(500, 700);
        QCOMPARE(frameHitTest(query, mainWindow()), FrameHit::Client);
    }

    void bandScalesWithTheMonitor_data() {
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<int>("pixels");
        // The band is six logical pixels times the scale made a whole number, so 7.5 at 1.25
        // becomes 8. A scale of 0.05 gives 0.3, which is raised to the minimum of 1, and a scale
        // of 0 counts as 1, giving 6.
        QTest::newRow("1.00") << 1.0 << 6;
        QTest::newRow("1.25") << 1.25 << 8;
        QTest::newRow("1.50") << 1.5 << 9;
        QTest::newRow("2.00") << 2.0 << 12;
        QTest::newRow("tiny") << 0.05 << 1;
        QTest::newRow("unknown") << 0.0 << 6;
    }
    void bandScalesWithTheMonitor() {
        QFETCH(qreal, scale);
        QFETCH(int, pixels);
        QCOMPARE(frameResizeBorderPixels(scale), pixels);
    }

    void maximizedClientArea_data() {
        QTest::addColumn<QRect>("window");
        QTest::addColumn<int>("autoHide");
        QTest::addColumn<QRect>("expected");
        const QRect work(0, 0, 1920, 1040);  // a taskbar 40 high at the bottom
        // A maximised window overhangs the monitor by 8 on each side; its client rect is clipped
        // back to the work area.
        QTest::newRow("hanging over the monitor") << QRect(-8, -8, 1936, 1056) << 0 << work;
        QTest::newRow("already the work area") << work << 0 << work;
        // The edge that holds an auto-hide taskbar loses one pixel. At the bottom the height drops
        // from 1040 to 1039; on the left, x moves to 1 and the width drops to 1919.
        QTest::newRow("auto-hide taskbar at the bottom")
            << QRect(-8, -8, 1936, 1096) << int(Qt::BottomEdge) << QRect(0, 0, 1920, 1039);
        QTest::newRow("auto-hide taskbar on the left")
            << QRect(-8, -8, 1936, 1056) << int(Qt::LeftEdge) << QRect(1, 0, 1919, 1040);
        // A window nowhere near the work area still gets the work area back, not an empty
        // intersection.
        QTest::newRow("nowhere near") << QRect(5000, 0, 100, 100) << 0 << work;
    }
    void maximizedClientArea() {
        QFETCH(QRect, window);
        QFETCH(int, autoHide);
        QFETCH(QRect, expected);
        // The work area is passed in as it is, and the autoHide column holds a Qt::Edges value
        // stored as int.
        QCOMPARE(maximizedClientRect(window, QRect(0, 0, 1920, 1040), Qt::Edges(autoHide)),
                 expected);
    }

    void monitorOfAnotherScaleKeepsTheLogicalSize_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QSize>("expected");
        // The size is multiplied by to/from: 1000 × 144 / 96 = 1500, and 1250 × 192 / 120 = 2000.
        // A from of 0 leaves the size as it is instead of dividing by it.
        QTest::newRow("100% to 150%") << QSize(1000, 700) << 96 << 144 << QSize(1500, 1050);
        QTest::newRow("150% to 100%") << QSize(1500, 1050) << 144 << 96 << QSize(1000, 700);
        QTest::newRow("125% to 200%") << QSize(1250, 875) << 120 << 192 << QSize(2000, 1400);
        // An odd size at equal DPI comes back exactly, with no drift from rounding.
        QTest::newRow("same scale") << QSize(1001, 701) << 120 << 120 << QSize(1001, 701);
        QTest::newRow("no scale known") << QSize(1000, 700) << 0 << 144 << QSize(1000, 700);
    }
    void monitorOfAnotherScaleKeepsTheLogicalSize() {
        QFETCH(QSize, size);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QSize, expected);
        QCOMPARE(dpiScaledWindowSize(size, from, to), expected);
    }

    void taskbarWindows_data() {
        QTest::addColumn<QString>("className");
        QTest::addColumn<bool>("taskbar");
        QTest::newRow("taskbar") << QStringLiteral("Shell_TrayWnd") << true;
        QTest::newRow("second monitor's taskbar")
            << QStringLiteral("Shell_SecondaryTrayWnd") << true;
        QTest::newRow("hidden icons, Windows 10")
            << QStringLiteral("NotifyIconOverflowWindow") << true;
        QTest::newRow("hidden icons, Windows 11")
            << QStringLiteral("TopLevelWindowForOverflowXamlIsland") << true;
        QTest::newRow("an application") << QStringLiteral("Notepad") << false;
        QTest::newRow("the desktop") << QStringLiteral("Progman") << false;
        // Only whole class names match: "Shell_Tray", a prefix of "Shell_TrayWnd", does not count.
        QTest::newRow("a prefix only") << QStringLiteral("Shell_Tray") << false;
    }
    void taskbarWindows() {
        QFETCH(QString, className);
        QFETCH(bool, taskbar);
        QCOMPARE(isTaskbarWindowClass(className), taskbar);
    }

    void windowInFrontAfterATrayClick_data() {
        QTest::addColumn<QList<WindowAbove>>("above");
        QTest::addColumn<bool>("inFront");
        // Builds one window lying above the client from five flags. Each row turns a single flag
        // away from an ordinary window: visible, not topmost, not cloaked, overlapping and not
        // owned by the client.
        const auto window = [](bool visible, bool topmost, bool cloaked, bool overlaps,
                               bool owned) {
            WindowAbove w;
            w.visible = visible;
            w.topmost = topmost;
            w.cloaked = cloaked;
            w.overlaps = overlaps;
            w.ownedByClient = owned;
            return w;
        };
        QTest::newRow("nothing above") << QList<WindowAbove>{} << true;
        // Topmost windows, such as the taskbar and a tooltip, never count, however many lie above.
        QTest::newRow("the taskbar and a tooltip")
            << QList<WindowAbove>{window(true, true, false, true, false),
                                  window(true, true, false, true, false)}
            << true;
        QTest::newRow("another application's window over it")
            << QList<WindowAbove>{window(true, false, false, true, false)} << false;
        QTest::newRow("a hidden window")
            << QList<WindowAbove>{window(false, false, false, true, false)} << true;
        QTest::newRow("another desktop's window")
            << QList<WindowAbove>{window(true, false, true, true, false)} << true;
        QTest::newRow("a window elsewhere on the screen")
            << QList<WindowAbove>{window(true, false, false, false, false)} << true;
        QTest::newRow("the client's own popup")
            << QList<WindowAbove>{window(true, false, false, true, true)} << true;
        // A single ordinary window decides the answer wherever it stands in the list; the topmost
        // and hidden ones before it are passed over.
        QTest::newRow("one ordinary among the rest")
            << QList<WindowAbove>{window(true, true, false, true, false),
                                  window(false, false, false, true, false),
                                  window(true, false, false, true, false)}
            << false;
    }
    void windowInFrontAfterATrayClick() {
        QFETCH(QList<WindowAbove>, above);
        QFETCH(bool, inFront);
        QCOMPARE(nothingOrdinaryAbove(above), inFront);
    }

    // The foreground window decides, whatever the toolkit thinks is active.
    void inFrontAtTheClick_data() {
        QTest::addColumn<ForegroundWindow>("foreground");
        QTest::addColumn<QList<WindowAbove>>("above");
        QTest::addColumn<bool>("inFront");
        // A default-built WindowAbove counts as ordinary; the "from a window over it" row gives
        // false only because of that.
        WindowAbove ordinary;
        WindowAbove topmost;
        topmost.topmost = true;
        // When the client holds the foreground the answer is true even with an ordinary window
        // above. With Taskbar the windows above decide; with Other or None the answer is false
        // whatever is listed.
        QTest::newRow("its own window has the foreground")
            << ForegroundWindow::Client << QList<WindowAbove>{} << true;
        QTest::newRow("its own window, though another lies over it")
            << ForegroundWindow::Client << QList<WindowAbove>{ordinary} << true;
        QTest::newRow("the taskbar took it over, nothing above")
            << ForegroundWindow::Taskbar << QList<WindowAbove>{topmost} << true;
        QTest::newRow("the taskbar took it over from a window over it")
            << ForegroundWindow::Taskbar << QList<WindowAbove>{topmost, ordinary} << false;
        QTest::newRow("another application in front")
            << ForegroundWindow::Other << QList<WindowAbove>{} << false;
        QTest::newRow("no foreground window")
            << ForegroundWindow::None << QList<WindowAbove>{} << false;
    }
    void inFrontAtTheClick() {
        QFETCH(ForegroundWindow, foreground);
        QFETCH(QList<WindowAbove>, above);
        QFETCH(bool, inFront);
        QCOMPARE(inFrontAtTrayClick(foreground, above), inFront);
    }

    // "/select," and the path in native form, as two arguments whatever the path holds (the
    // process layer quotes it; no shell reads it).
    void explorerSelectsTheFile_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("native");
        QTest::newRow("plain") << "C:/Games/scripts/a.exe"
                               << "C:\\Games\\scripts\\a.exe";
        QTest::newRow("native already") << "C:\\Games\\a.exe"
                                        << "C:\\Games\\a.exe";
        QTest::newRow("spaces and Chinese")
            << QStringLiteral("D:/Program Files (x86)/塔恩维克/scripts/原神 自动钓鱼-1001.exe")
            << QStringLiteral("D:\\Program Files (x86)\\塔恩维克\\scripts\\原神 自动钓鱼-1001.exe");
        // Commas, ampersands and quotes pass through unchanged, because the path goes as an
        // argument of its own.
        QTest::newRow("comma, ampersand, quote") << QStringLiteral("C:/a,b/A&B/it's \"x\".exe")
                                                 << QStringLiteral("C:\\a,b\\A&B\\it's \"x\".exe");
        // Dot segments are resolved as well as the slashes turned.
        QTest::newRow("dot segments") << "C:/Games/../Games/./a.exe"
                                      << "C:\\Games\\a.exe";
    }
    void explorerSelectsTheFile() {
        QFETCH(QString, path);
        QFETCH(QString, native);
        // The flag and the path are two list items, and the trailing comma stays on the flag.
        QCOMPARE(explorerSelectArguments(path), (QStringList{QStringLiteral("/select,"), native}));
    }
};

QTEST_GUILESS_MAIN(TestFrameHitTest)
#include "tst_frame_hit_test.moc"

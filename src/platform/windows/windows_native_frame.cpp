#include "windows_native_frame.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>
#include <QtMath>

// clang-format off
#include <windows.h>
#include <windowsx.h>
#include <dwmapi.h>
#include <shellapi.h>
// clang-format on

namespace tarnwick {

namespace {
constexpr LONG_PTR kFrameStyles =
    WS_THICKFRAME | WS_CAPTION | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_SYSMENU;
// Windows 11's corner preference; older headers and systems lack it (the call then fails).
constexpr DWORD kCornerPreference = 33;  // DWMWA_WINDOW_CORNER_PREFERENCE
constexpr DWORD kCornerRound = 2;        // DWMWCP_ROUND

double scaleOf(HWND hwnd) {
    const UINT dpi = GetDpiForWindow(hwnd);
    return dpi > 0 ? dpi / 96.0 : 1.0;
}

QRect toQRect(const RECT& r) {
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

RECT toRECT(const QRect& r) {
    return RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}

MONITORINFO monitorOf(HWND hwnd) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &info);
    return info;
}

// The edges of `monitor` that an auto-hiding taskbar sits on.
Qt::Edges autoHideTaskbars(const RECT& monitor) {
    Qt::Edges edges;
    APPBARDATA state{};
    state.cbSize = sizeof(state);
    if (!(SHAppBarMessage(ABM_GETSTATE, &state) & ABS_AUTOHIDE)) return edges;
    const std::pair<UINT, Qt::Edge> sides[] = {{ABE_LEFT, Qt::LeftEdge},
                                               {ABE_TOP, Qt::TopEdge},
                                               {ABE_RIGHT, Qt::RightEdge},
                                               {ABE_BOTTOM, Qt::BottomEdge}};
    for (const auto& [side, edge] : sides) {
        APPBARDATA bar{};
        bar.cbSize = sizeof(bar);
        bar.uEdge = side;
        bar.rc = monitor;
        if (SHAppBarMessage(ABM_GETAUTOHIDEBAREX, &bar)) edges |= edge;
    }
    return edges;
}

// Answers a message in place of the toolkit and the system; some of the toolkit's paths (the
// event dispatcher's) have no result to give.
bool answer(qintptr* result, LRESULT value) {
    if (!result) return false;
    *result = value;
    return true;
}

// Takes a message from the toolkit and the system whichever way it came.
bool swallow(qintptr* result) {
    if (result) *result = 0;
    return true;
}

LRESULT toHitCode(FrameHit hit) {
    switch (hit) {
        case FrameHit::Caption:
            return HTCAPTION;
        case FrameHit::Left:
            return HTLEFT;
        case FrameHit::Right:
            return HTRIGHT;
        case FrameHit::Top:
            return HTTOP;
        case FrameHit::Bottom:
            return HTBOTTOM;
        case FrameHit::TopLeft:
            return HTTOPLEFT;
        case FrameHit::TopRight:
            return HTTOPRIGHT;
        case FrameHit::BottomLeft:
            return HTBOTTOMLEFT;
        case FrameHit::BottomRight:
            return HTBOTTOMRIGHT;
        case FrameHit::MaximizeButton:
            return HTMAXBUTTON;
        case FrameHit::Client:
            break;
    }
    return HTCLIENT;
}
}  // namespace

WindowsNativeFrame::WindowsNativeFrame(QWidget* window, WindowManager* manager)
    : _window(window), _manager(manager) {
    QCoreApplication::instance()->installNativeEventFilter(this);
}

WindowsNativeFrame::~WindowsNativeFrame() {
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
}

void WindowsNativeFrame::apply() {
    // Only the Windows platform plug-in's windows are native ones (not the offscreen one's).
    if (!_window || QGuiApplication::platformName() != QLatin1String("windows")) return;
    _hwnd = static_cast<quintptr>(_window->winId());
    const auto hwnd = reinterpret_cast<HWND>(_hwnd);
    if (!hwnd) return;
    const LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
    const LONG_PTR wanted = (style & ~static_cast<LONG_PTR>(WS_POPUP)) | kFrameStyles;
    if (wanted != style) SetWindowLongPtrW(hwnd, GWL_STYLE, wanted);
    // The shadow: the frame reaches one pixel into the client area, which the pages cover.
    const MARGINS margins{0, 0, 1, 0};
    DwmExtendFrameIntoClientArea(hwnd, &margins);
    const DWORD corners = kCornerRound;
    DwmSetWindowAttribute(hwnd, kCornerPreference, &corners, sizeof(corners));
    // The new styles take effect, with the non-client area computed again (to nothing).
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE |
                     SWP_NOOWNERZORDER);
}

void WindowsNativeFrame::setButtonState(FrameButtonState state) {
    _buttonState = state;
    // After the toolkit has handled the message: a pointer in the non-client area is one that
    // left the client's widgets, and the toolkit clears their hover on its way.
    if (!_manager || !_window) return;
    QMetaObject::invokeMethod(
        _window,
        [manager = _manager, state] {
            if (manager->onMaximizeButtonState) manager->onMaximizeButtonState(state);
        },
        Qt::QueuedConnection);
}

bool WindowsNativeFrame::nativeEventFilter(const QByteArray& eventType, void* message,
                                           qintptr* result) {
    // Input the system posts comes through the event dispatcher, the rest through the window's
    // procedure.
    if ((eventType != "windows_generic_MSG" && eventType != "windows_dispatcher_MSG") || !_window)
        return false;
    auto* msg = static_cast<MSG*>(message);
    const auto hwnd = reinterpret_cast<HWND>(_hwnd);
    if (!hwnd || msg->hwnd != hwnd) return false;

    switch (msg->message) {
        case WM_NCCALCSIZE: {
            if (!result) return false;
            // The whole window is client area; a maximised one's is the monitor's work area
            // (the frame would otherwise hang over the monitor's edges and the taskbar).
            if (msg->wParam == TRUE && IsZoomed(hwnd)) {
                auto* params = reinterpret_cast<NCCALCSIZE_PARAMS*>(msg->lParam);
                const MONITORINFO monitor = monitorOf(hwnd);
                params->rgrc[0] =
                    toRECT(maximizedClientRect(toQRect(params->rgrc[0]), toQRect(monitor.rcWork),
                                               autoHideTaskbars(monitor.rcMonitor)));
            }
            return answer(result, 0);
        }
        case WM_STYLECHANGING:
            // The toolkit sets a frameless window's styles anew now and then: the frame's stay.
            if (msg->wParam == static_cast<WPARAM>(GWL_STYLE) && !_window->isFullScreen()) {
                auto* change = reinterpret_cast<STYLESTRUCT*>(msg->lParam);
                change->styleNew = (change->styleNew & ~static_cast<DWORD>(WS_POPUP)) |
                                   static_cast<DWORD>(kFrameStyles);
            }
            return false;
        case WM_GETMINMAXINFO: {
            // Maximised to the work area; the user's resizing stops at the minimum size.
            if (!result) return false;
            auto* info = reinterpret_cast<MINMAXINFO*>(msg->lParam);
            const MONITORINFO monitor = monitorOf(hwnd);
            info->ptMaxPosition.x = monitor.rcWork.left - monitor.rcMonitor.left;
            info->ptMaxPosition.y = monitor.rcWork.top - monitor.rcMonitor.top;
            info->ptMaxSize.x = monitor.rcWork.right - monitor.rcWork.left;
            info->ptMaxSize.y = monitor.rcWork.bottom - monitor.rcWork.top;
            if (const QWindow* handle = _window->windowHandle()) {
                const double scale = scaleOf(hwnd);
                const QSize minimum = handle->minimumSize();
                info->ptMinTrackSize.x =
                    qMax<LONG>(info->ptMinTrackSize.x, qCeil(minimum.width() * scale));
                info->ptMinTrackSize.y =
                    qMax<LONG>(info->ptMinTrackSize.y, qCeil(minimum.height() * scale));
            }
            return answer(result, 0);
        }
        case WM_GETDPISCALEDSIZE: {
            // Another monitor's scale: the same logical size there (no frame to account for).
            if (!result) return false;
            RECT window{};
            GetWindowRect(hwnd, &window);
            const QSize now(window.right - window.left, window.bottom - window.top);
            const QSize next = dpiScaledWindowSize(now, static_cast<int>(GetDpiForWindow(hwnd)),
                                                   static_cast<int>(msg->wParam));
            auto* size = reinterpret_cast<SIZE*>(msg->lParam);
            size->cx = next.width();
            size->cy = next.height();
            return answer(result, TRUE);
        }
        case WM_NCHITTEST: {
            RECT window{};
            GetWindowRect(hwnd, &window);
            FrameHitQuery query;
            query.point = QPointF(GET_X_LPARAM(msg->lParam) - window.left,
                                  GET_Y_LPARAM(msg->lParam) - window.top);
            query.windowSize = QSizeF(window.right - window.left, window.bottom - window.top);
            query.scale = scaleOf(hwnd);
            query.resizable = !IsZoomed(hwnd) && !_window->isFullScreen();
            const WindowFrameLayout layout =
                _manager && _manager->frameLayout ? _manager->frameLayout() : WindowFrameLayout{};
            return answer(result, toHitCode(frameHitTest(query, layout)));
        }
        case WM_NCMOUSEMOVE:
            if (msg->wParam == HTMAXBUTTON) {
                if (!_trackingLeave) {
                    TRACKMOUSEEVENT track{};
                    track.cbSize = sizeof(track);
                    track.dwFlags = TME_LEAVE | TME_NONCLIENT;
                    track.hwndTrack = hwnd;
                    _trackingLeave = TrackMouseEvent(&track) != FALSE;
                }
                setButtonState(_buttonState == FrameButtonState::Pressed
                                   ? FrameButtonState::Pressed
                                   : FrameButtonState::Hovered);
            } else if (_buttonState != FrameButtonState::Normal) {
                setButtonState(FrameButtonState::Normal);
            }
            return false;  // the system shows its snap layouts from here
        case WM_NCMOUSELEAVE:
            _trackingLeave = false;
            setButtonState(FrameButtonState::Normal);
            return false;
        case WM_MOUSEMOVE:
            if (_buttonState != FrameButtonState::Normal) setButtonState(FrameButtonState::Normal);
            return false;
        case WM_NCLBUTTONDOWN:
        case WM_NCLBUTTONDBLCLK:
            if (msg->wParam != HTMAXBUTTON) return false;
            // The system's own button tracking would draw a classic button over the client's.
            setButtonState(FrameButtonState::Pressed);
            return swallow(result);
        case WM_NCLBUTTONUP:
            if (msg->wParam != HTMAXBUTTON) {
                if (_buttonState != FrameButtonState::Normal)
                    setButtonState(FrameButtonState::Normal);
                return false;
            }
            if (_buttonState == FrameButtonState::Pressed) {
                setButtonState(FrameButtonState::Hovered);
                if (_window->isMaximized())
                    _window->showNormal();
                else
                    _window->showMaximized();
            }
            return swallow(result);
        default:
            return false;
    }
}

}  // namespace tarnwick

#include "windows/windows_taskbar_progress.h"

#ifdef Q_OS_WIN
#include <windows.h>

#include <objbase.h>
#include <shobjidl.h>

#include "app_logger.h"

namespace tarnwick {

namespace {
// The progress bar's scale: fine enough for a smooth bar, whole numbers for the shell.
constexpr ULONGLONG kScale = 1000;

ULONGLONG scaled(double fraction) {
    const double clamped = fraction < 0 ? 0 : (fraction > 1 ? 1 : fraction);
    return static_cast<ULONGLONG>(clamped * double(kScale) + 0.5);
}
}  // namespace

WindowsTaskbarProgress::WindowsTaskbarProgress(std::function<quintptr()> window)
    : _window(std::move(window)) {}

WindowsTaskbarProgress::~WindowsTaskbarProgress() {
    if (_taskbar) _taskbar->Release();
    if (_comInitialized) CoUninitialize();
}

bool WindowsTaskbarProgress::ready() {
    if (_taskbar) return true;
    if (_failed) return false;
    // The UI thread has COM already (apartment-threaded, as the toolkit sets it up); a thread
    // without it gets it here.
    const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    _comInitialized = SUCCEEDED(init);
    void* object = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_ITaskbarList3, &object);
    if (SUCCEEDED(hr)) {
        _taskbar = static_cast<ITaskbarList3*>(object);
        hr = _taskbar->HrInit();
    }
    _lastResult = hr;
    if (FAILED(hr)) {
        if (_taskbar) _taskbar->Release();
        _taskbar = nullptr;
        _failed = true;  // asked once: a shell without it stays without it
        AppLogger::error(QStringLiteral("任务栏进度不可用"),
                         QStringLiteral("HRESULT 0x%1").arg(ulong(hr), 8, 16, QLatin1Char('0')));
        return false;
    }
    return true;
}

void WindowsTaskbarProgress::show(int flag, double fraction) {
    if (!ready()) return;
    const quintptr handle = _window ? _window() : 0;
    if (handle == 0) {
        _lastResult = E_HANDLE;
        return;
    }
    const HWND hwnd = reinterpret_cast<HWND>(handle);
    HRESULT hr = _taskbar->SetProgressState(hwnd, static_cast<TBPFLAG>(flag));
    if (SUCCEEDED(hr) && flag != TBPF_NOPROGRESS)
        hr = _taskbar->SetProgressValue(hwnd, scaled(fraction), kScale);
    _lastResult = hr;
}

void WindowsTaskbarProgress::setNormal(double fraction) {
    show(TBPF_NORMAL, fraction);
}

void WindowsTaskbarProgress::setPaused(double fraction) {
    show(TBPF_PAUSED, fraction);
}

void WindowsTaskbarProgress::setError(double fraction) {
    show(TBPF_ERROR, fraction);
}

void WindowsTaskbarProgress::clear() {
    show(TBPF_NOPROGRESS, 0);
}

}  // namespace tarnwick
#endif

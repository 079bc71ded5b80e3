/*
 * Tracks whether Windows apps should use a dark theme. The constructor reads the registry setting
 * once and installs this object as an application-wide native event filter; the destructor removes
 * it. A WM_SETTINGCHANGE for "ImmersiveColorSet" queues a zero-delay re-read, which updates the
 * cached flag and calls onChanged only when the value really changed. Without Q_OS_WIN the setting
 * always reads as light and the filter ignores every message.
 */
#include "windows_system_theme.h"

#include <QCoreApplication>
#include <QTimer>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace tarnwick {

WindowsSystemTheme::WindowsSystemTheme() : _dark(readSetting()) {
    if (QCoreApplication* app = QCoreApplication::instance()) app->installNativeEventFilter(this);
}

WindowsSystemTheme::~WindowsSystemTheme() {
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
}

bool WindowsSystemTheme::readSetting() {
#ifdef Q_OS_WIN
    HKEY key = nullptr;
    // If the key cannot be opened, darkFromSetting(false, ...) gives light.
    if (RegOpenKeyExW(HKEY_CURRENT_USER,
                      L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize", 0,
                      KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return darkFromSetting(false, 1);
    // The value starts at 1, so a failed read leans toward light even before the type check.
    DWORD value = 1;
    DWORD type = 0;
    DWORD size = sizeof(value);
    const LONG status = RegQueryValueExW(key, L"AppsUseLightTheme", nullptr, &type,
                                         reinterpret_cast<LPBYTE>(&value), &size);
    RegCloseKey(key);
    return darkFromSetting(status == ERROR_SUCCESS && type == REG_DWORD, value);
#else
    return darkFromSetting(false, 1);
#endif
}

bool WindowsSystemTheme::nativeEventFilter(const QByteArray& eventType, void* message,
                                           qintptr* result) {
    Q_UNUSED(result);
#ifdef Q_OS_WIN
    // Every path returns false, so the toolkit still handles each message itself.
    if (eventType != "windows_generic_MSG" || !message) return false;
    const MSG* msg = static_cast<const MSG*>(message);
    if (msg->message != WM_SETTINGCHANGE || !msg->lParam) return false;
    const auto* area = reinterpret_cast<const wchar_t*>(msg->lParam);
    if (lstrcmpW(area, L"ImmersiveColorSet") != 0) return false;
    // Every top-level window of the client hears the broadcast: it is read once per change,
    // after the event, and only a change is reported.
    QTimer::singleShot(0, this, [this] {
        const bool dark = readSetting();
        if (dark == _dark) return;
        _dark = dark;
        if (onChanged) onChanged();
    });
#else
    Q_UNUSED(eventType);
    Q_UNUSED(message);
#endif
    return false;
}

}  // namespace tarnwick

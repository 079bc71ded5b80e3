#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

#include "platform/system_theme.h"

namespace tarnwick {

// Windows: the personalisation setting that apps read (the value AppsUseLightTheme under
// HKCU\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize: 0 dark, 1 or absent
// light), read again when the system broadcasts WM_SETTINGCHANGE with "ImmersiveColorSet".
class WindowsSystemTheme final : public QObject,
                                 public QAbstractNativeEventFilter,
                                 public SystemTheme {
    Q_OBJECT
public:
    WindowsSystemTheme();
    ~WindowsSystemTheme() override;

    bool prefersDark() const override { return _dark; }
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    // The registry value as read: nothing when it is absent.
    static bool darkFromSetting(bool present, unsigned long appsUseLightTheme) {
        return present && appsUseLightTheme == 0;
    }

private:
    static bool readSetting();

    bool _dark;
};

}  // namespace tarnwick

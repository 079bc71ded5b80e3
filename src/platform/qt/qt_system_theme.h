#pragma once

#include <QObject>

#include "platform/system_theme.h"

namespace tarnwick {

// What the toolkit reports: Qt 6.4 has no colour-scheme hint, so a dark window colour in the
// application palette means a dark system theme. A change arrives as a change of the
// application's palette or theme (the platform theme reports the desktop's switch that way).
class QtSystemTheme final : public QObject, public SystemTheme {
    Q_OBJECT
public:
    QtSystemTheme();
    bool prefersDark() const override;

    // The rule on its own: a window colour darker than middle grey.
    static bool isDarkWindowColour(int lightness) { return lightness < 128; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool _dark;
};

}  // namespace tarnwick

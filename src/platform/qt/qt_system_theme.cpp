#include "qt_system_theme.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

namespace tarnwick {

QtSystemTheme::QtSystemTheme() : _dark(prefersDark()) {
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

bool QtSystemTheme::prefersDark() const {
    return isDarkWindowColour(QGuiApplication::palette().color(QPalette::Window).lightness());
}

bool QtSystemTheme::eventFilter(QObject* watched, QEvent* event) {
    // Installed on the application, the filter sees every object's events: the application's
    // own palette change, and the theme change its windows are told of.
    const bool paletteChanged = event->type() == QEvent::ApplicationPaletteChange &&
                                watched == QCoreApplication::instance();
    if (paletteChanged || event->type() == QEvent::ThemeChange) {
        const bool dark = prefersDark();
        if (dark != _dark) {
            _dark = dark;
            if (onChanged) onChanged();
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace tarnwick

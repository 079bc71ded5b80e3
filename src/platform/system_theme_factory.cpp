/*
 * Picks the system theme at compile time: the Windows implementation on Windows, the toolkit-based
 * one on every other platform.
 */
#include "system_theme_factory.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
#include "windows/windows_system_theme.h"
#else
#include "qt/qt_system_theme.h"
#endif

namespace tarnwick {

std::shared_ptr<SystemTheme> makeSystemTheme() {
#ifdef Q_OS_WIN
    return std::make_shared<WindowsSystemTheme>();
#else
    return std::make_shared<QtSystemTheme>();
#endif
}

}  // namespace tarnwick

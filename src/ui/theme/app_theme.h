#pragma once

#include <QColor>
#include <QString>

class QApplication;
class QPixmap;
class QVariant;
class QWidget;

namespace tarnwick {

// The light and dark themes as one application style sheet; every page and control takes its
// look from here through object names and properties.
class AppTheme {
public:
    static QString lightTheme();
    static QString darkTheme();
    // Applies the theme that matches the system's light or dark setting.
    static void apply(QApplication& app);
    static void apply(QApplication& app, bool dark);
    static bool systemPrefersDark();

    // Sets a style property the theme selects on ("state", "selected") and restyles.
    static void setStyleState(QWidget* widget, const char* property, const QVariant& value);
};

// The application logo, drawn sharp for the screen's scale at `size` × `size`.
QPixmap appLogo(int size = 40, qreal devicePixelRatio = 0);

}  // namespace tarnwick

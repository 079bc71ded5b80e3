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

    // One soft shadow under cards: black at 4 %, offset (0, 4), blur 10.
    static void cardShadow(QWidget* widget);
};

// The application logo, drawn sharp for the screen's scale at `size` × `size`.
QPixmap appLogo(int size = 40, qreal devicePixelRatio = 0);

// Box decorations shared by cards.
class DecorationStyles {
public:
    // White, 1 px border (default border colour), the radius (default 16), cardShadow.
    static void card(QWidget* widget, const QColor& border = QColor(0xE5, 0xE7, 0xEB),
                     int radius = 16);
    // White, 2 px primary border, radius 16, a primary shadow at 15 %, offset (0, 4), blur 12.
    static void cardHovered(QWidget* widget);
};

class ButtonStyles {
public:
    // The small primary action of catalog cards: primary fill, white text, radius 8, a primary
    // shadow at 30 %.
    static void compact(QWidget* button);
};

}  // namespace tarnwick

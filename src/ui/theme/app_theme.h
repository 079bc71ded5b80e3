#pragma once

#include <QList>
#include <QString>

#include "theme/sheet_palette.h"

class QApplication;
class QPixmap;
class QVariant;
class QWidget;

namespace tarnwick {

// The light and dark themes as one application style sheet; every page and control takes its
// look from here through object names and properties. The rules are the style sheet resources
// under :/tarnwick/theme, which name their colours ("@primary"); the palettes here give them.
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

    // One piece of a theme: a style sheet resource and the palette its colour names come from.
    struct Part {
        QString resource;
        SheetPalette palette;
    };
    // The pieces of the light or dark theme, in order. The rules both themes share keep the
    // light colours in the dark theme too; only the dark theme's own rules take dark ones.
    static QList<Part> parts(bool dark);
};

// The application logo, drawn sharp for the screen's scale at `size` × `size`.
QPixmap appLogo(int size = 40, qreal devicePixelRatio = 0);

}  // namespace tarnwick

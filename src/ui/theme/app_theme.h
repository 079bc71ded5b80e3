#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

#include "theme/sheet_palette.h"

class QApplication;
class QPixmap;
class QVariant;
class QWidget;

namespace tarnwick {

// The light and dark themes: one application style sheet whose colours are the names of the
// theme's palette (AppPalette), and that palette as the current one for what widgets paint
// themselves. Every page and control takes its look from here through object names and
// properties. The rules are the style sheet resource :/tarnwick/theme/app.qss, which names its
// colours ("@primary"); the palette of the theme gives them.
class AppTheme {
public:
    static QString lightTheme();
    static QString darkTheme();
    // Applies the theme that matches the system's light or dark setting.
    static void apply(QApplication& app);
    // Makes the theme's palette the current one, puts its sheet on the application and tells
    // everything that drew itself once from the palette (see onThemeChange).
    static void apply(QApplication& app, bool dark);
    static bool systemPrefersDark();

    // Sets a style property the theme selects on ("state", "selected") and restyles.
    static void setStyleState(QWidget* widget, const char* property, const QVariant& value);

    // One piece of a theme: a style sheet resource and the palette its colour names come from.
    struct Part {
        QString resource;
        SheetPalette palette;
    };
    // The pieces of the light or dark theme, in order: the one sheet, with that theme's
    // palette.
    static QList<Part> parts(bool dark);

    // `sheet` with each quoted family of its font-family lists that `installed` does not know
    // left out, unless it is the list's last one; unquoted (generic) names stay. The toolkit
    // would look a missing first family up (a fallback search for every font made) before it
    // takes the next one, which is what it draws with then: leaving it out draws the same.
    static QString withInstalledFamilies(const QString& sheet,
                                         const std::function<bool(const QString&)>& installed);
};

// Told after each theme change, once the new palette and sheet are in place.
class ThemeSignal : public QObject {
    Q_OBJECT
public:
    static ThemeSignal& instance();
Q_SIGNALS:
    void changed();
};

// Runs `refresh` now and after every theme change while `owner` lives: for what is drawn once
// from the palette, such as an icon handed to a label as a picture.
void onThemeChange(QObject* owner, const std::function<void()>& refresh);

// The application logo, drawn sharp for the screen's scale at `size` × `size`.
QPixmap appLogo(int size = 40, qreal devicePixelRatio = 0);

}  // namespace tarnwick

#pragma once

#include <QColor>
#include <QIcon>
#include <QString>
#include <optional>

#include "theme/app_colors.h"

class QLabel;
class QWidget;

namespace tarnwick {

// The client's line icons, drawn from the SVG text of the Lucide set at any device pixel
// ratio. Icons whose colour the catalog leaves to the place they are drawn take the colour of
// the pen the caller gives, else the theme's text colour. An icon given a role of the palette
// (AppColors::muted) reads it each time it is drawn, so it follows a theme change.
class LucideIcons {
public:
    struct Entry {
        QString file;  // SVG file name without extension
        std::optional<int> fixedSize;
        bool colourGiven = false;  // the caller's colour, else the current foreground
        bool filled = false;       // drawn filled, without stroke
        std::optional<AppColors::Role> defaultColour;
    };

    // Throws std::invalid_argument "Unknown icon: <name>" for a name not in the catalog.
    static Entry entry(const QString& name);
    static QStringList names();

    // The SVG text of an icon in one colour ("#RRGGBB").
    static QByteArray svg(const QString& name, const std::optional<QColor>& colour);
    // The size the icon is drawn at: its fixed size, or the requested one.
    static int size(const QString& name, int requested = 20);
    static QIcon icon(const QString& name, const std::optional<QColor>& colour = std::nullopt,
                      int size = 20);
    static QIcon icon(const QString& name, AppColors::Role colour, int size = 20);
    // An icon the shared controls and the shell draw that is not in the catalog ("x", "eye",
    // "eye-off", "chevron-down", "check", "headset", "lock", "square", "circle-alert", "tag",
    // "refresh-cw"), by its file name.
    static QIcon controlIcon(const QString& file, const QColor& colour);
    static QIcon controlIcon(const QString& file, AppColors::Role colour);

    // "#RRGGBB" in upper case; alpha is not written.
    static QString colourText(const QColor& colour);

    // A label of `size` × `size` showing `icon`, sharp on high-density screens.
    static QLabel* label(const QIcon& icon, int size, QWidget* parent);
    // Shows `icon` in `label` at `size` × `size`, drawn again after each theme change.
    static void show(QLabel* label, const QIcon& icon, int size);
    static void show(QLabel* label, const QIcon& icon, QSize size);
};

}  // namespace tarnwick

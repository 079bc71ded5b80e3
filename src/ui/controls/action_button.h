#pragma once

#include <QColor>
#include <QIcon>
#include <QPushButton>
#include <functional>
#include <optional>

#include "theme/app_colors.h"

namespace tarnwick {

// A compact labelled button with an icon: 36 high, radius 8, 13 pt label. Without an action it
// is disabled and drawn on a muted background at half opacity.
class ActionButton : public QPushButton {
    Q_OBJECT
public:
    // Without a foreground, the text is the primary text colour on a transparent background
    // and the fill's "on" colour otherwise. Colours given as palette roles follow the theme.
    ActionButton(const QString& label, const QIcon& icon, AppColors::Ink background,
                 std::optional<AppColors::Ink> foreground = std::nullopt,
                 std::optional<AppColors::Ink> border = std::nullopt,
                 std::function<void()> action = {}, QWidget* parent = nullptr);

    QColor foregroundColour() const;

private:
    void applyLook();

    AppColors::Ink _background;
    std::optional<AppColors::Ink> _foreground;
    std::optional<AppColors::Ink> _border;
};

}  // namespace tarnwick

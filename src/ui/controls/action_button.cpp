/*
 * Builds a fixed-height labelled button whose stylesheet is rebuilt from its palette roles
 * whenever the theme changes, so colours given as roles follow it. The constructor hooks applyLook
 * to onThemeChange and enables the button only when an action is given; foregroundColour chooses
 * the text colour that applyLook writes into the sheet.
 */
#include "controls/action_button.h"

#include "theme/app_colors.h"
#include "theme/app_theme.h"

namespace tarnwick {

ActionButton::ActionButton(const QString& label, const QIcon& icon, AppColors::Ink background,
                           std::optional<AppColors::Ink> foreground,
                           std::optional<AppColors::Ink> border, std::function<void()> action,
                           QWidget* parent)
    : QPushButton(icon, label, parent),
      _background(background),
      _foreground(foreground),
      _border(border) {
    setFixedHeight(36);
    setIconSize(QSize(16, 16));
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(label);
    // An empty std::function leaves the button disabled, so the sheet's :disabled rule applies and
    // no click handler is connected.
    setEnabled(static_cast<bool>(action));
    onThemeChange(this, [this] { applyLook(); });
    if (action) connect(this, &QPushButton::clicked, this, [action] { action(); });
}

QColor ActionButton::foregroundColour() const {
    if (_foreground) return _foreground->colour();
    // A fill with alpha 0 means the text sits on whatever is behind, so it takes the primary text
    // colour; any other fill gets the on-primary colour.
    return _background.colour().alpha() == 0 ? AppColors::primaryText.colour()
                                             : AppColors::onPrimary.colour();
}

void ActionButton::applyLook() {
    const QColor fill = _background.colour();
    // Without an action (or disabled for a while by its owner, busy): the disabled fill at
    // half opacity, its text muted.
    const QColor idle = AppColors::withAlpha(AppColors::disabled, 0.5);
    setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: %3; border-radius: 8px; "
                       "font-size: 13px; padding: 0 12px; }"
                       "QPushButton:disabled { background: %4; color: %5; }")
            .arg(fill.name(QColor::HexArgb), foregroundColour().name(),
                 _border ? QStringLiteral("1px solid ") + _border->colour().name()
                         : QStringLiteral("none"),
                 idle.name(QColor::HexArgb), AppColors::muted.name()));
}

}  // namespace tarnwick

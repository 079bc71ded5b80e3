#include "controls/action_button.h"

#include "theme/app_colors.h"

namespace tarnwick {

ActionButton::ActionButton(const QString& label, const QIcon& icon, const QColor& background,
                           std::optional<QColor> foreground, std::optional<QColor> border,
                           std::function<void()> action, QWidget* parent)
    : QPushButton(icon, label, parent) {
    _foreground = foreground                ? *foreground
                  : background.alpha() == 0 ? AppColors::primary
                                            : QColor(Qt::white);
    setFixedHeight(36);
    setIconSize(QSize(16, 16));
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(label);
    const bool enabled = static_cast<bool>(action);
    setEnabled(enabled);
    QColor fill = background;
    if (!enabled) {
        fill = AppColors::muted;
        fill.setAlphaF(0.5);
    }
    // Disabled for a while by its owner (busy): muted, like a button without an action.
    QColor busy = AppColors::muted;
    busy.setAlphaF(0.5);
    setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: %3; border-radius: 8px; "
                       "font-size: 13px; padding: 0 12px; }"
                       "QPushButton:disabled { background: %4; color: %5; }")
            .arg(fill.name(QColor::HexArgb), _foreground.name(),
                 border ? QStringLiteral("1px solid ") + border->name() : QStringLiteral("none"),
                 busy.name(QColor::HexArgb), AppColors::muted.name()));
    if (enabled) connect(this, &QPushButton::clicked, this, [action] { action(); });
}

}  // namespace tarnwick

#pragma once

#include <QColor>
#include <QIcon>
#include <QPushButton>
#include <functional>
#include <optional>

namespace tarnwick {

// A compact labelled button with an icon: 36 high, radius 8, 13 pt label. Without an action it
// is disabled and drawn on a muted background at half opacity.
class ActionButton : public QPushButton {
    Q_OBJECT
public:
    ActionButton(const QString& label, const QIcon& icon, const QColor& background,
                 std::optional<QColor> foreground = std::nullopt,
                 std::optional<QColor> border = std::nullopt, std::function<void()> action = {},
                 QWidget* parent = nullptr);

    QColor foregroundColour() const { return _foreground; }

private:
    QColor _foreground;
};

}  // namespace tarnwick

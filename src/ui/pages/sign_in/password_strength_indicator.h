#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include "password_strength.h"

class QLabel;

namespace tarnwick {

// The meter under the password: a bar filled to level ÷ 3 in the level's colour, "强度: " and
// the label beside it, and the permanent hint below.
class PasswordStrengthIndicator : public QWidget {
    Q_OBJECT
public:
    explicit PasswordStrengthIndicator(QWidget* parent = nullptr);

    // The bar's colour for a level: red for weak, amber for medium, green for strong.
    static QColor colourFor(int level);

    void setStrength(const PasswordStrength& strength);
    const PasswordStrength& strength() const { return _strength; }
    QString labelText() const;

private:
    class Bar;
    Bar* _bar;
    QLabel* _label;
    PasswordStrength _strength;
};

}  // namespace tarnwick

#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class QLabel;

namespace tarnwick {

// How strong a typed password looks: 0 (empty), 1 "弱", 2 "中", 3 "强".
struct PasswordStrength {
    int level = 0;
    QString label;
    QColor colour = Qt::transparent;

    friend bool operator==(const PasswordStrength&, const PasswordStrength&) = default;
};

class PasswordStrengthCalculator {
public:
    // Length 6+ and 10+, an ASCII letter, an ASCII digit and any other character score one
    // point each: 0–2 weak, 3 medium, 4–5 strong.
    static PasswordStrength calculate(const QString& password);
};

// The meter under the password: a bar filled to level ÷ 3 in the level's colour, "强度: " and
// the label beside it, and the permanent hint below.
class PasswordStrengthIndicator : public QWidget {
    Q_OBJECT
public:
    explicit PasswordStrengthIndicator(QWidget* parent = nullptr);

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

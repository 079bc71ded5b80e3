#pragma once

#include <QString>

namespace tarnwick {

// How strong a typed password looks: 0 (empty), 1 "弱", 2 "中", 3 "强".
struct PasswordStrength {
    int level = 0;
    QString label;

    friend bool operator==(const PasswordStrength&, const PasswordStrength&) = default;
};

class PasswordStrengthCalculator {
public:
    // Length 6+ and 10+, an ASCII letter, an ASCII digit and any other character score one
    // point each: 0–2 weak, 3 medium, 4–5 strong.
    static PasswordStrength calculate(const QString& password);
};

}  // namespace tarnwick

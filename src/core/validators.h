#pragma once

#include <QString>
#include <optional>

#include "failure.h"

namespace tarnwick {

// The outcome of one input rule.
struct ValidationResult {
    bool isValid = true;
    std::optional<QString> errorMessage;  // present exactly when not valid

    static ValidationResult valid() { return {}; }
    static ValidationResult invalid(QString message) { return {false, std::move(message)}; }
    std::optional<Failure> toFailure() const;
};

// The registration input rules.
class Validators {
public:
    static ValidationResult validateUsername(const QString& text);
    static ValidationResult validatePassword(const QString& text);
};

}  // namespace tarnwick

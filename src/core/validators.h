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

// How a form names an e-mail address in its messages: the password reset says "邮箱地址", the
// contact binding "邮箱".
enum class EmailNoun { mailbox, mailAddress };

// The input rules of the sign-in, registration and account-code forms, each with its messages.
// A rule runs its checks in order and answers with the first one that fails.
class Validators {
public:
    // How long a verification code is.
    static constexpr int codeLength = 6;

    // Registration: 6 to 16 letters or digits.
    static ValidationResult validateUsername(const QString& text);
    // Registration: at least 6 characters.
    static ValidationResult validatePassword(const QString& text);
    // Sign-in: the name present and at least 6 characters; the password present.
    static ValidationResult validateSignInUsername(const QString& text);
    static ValidationResult validateSignInPassword(const QString& text);
    // The password reset: the new password present and at least 6 characters.
    static ValidationResult validateNewPassword(const QString& text);
    // The repeated password: present and equal to `password`.
    static ValidationResult validateConfirmation(const QString& password,
                                                 const QString& confirmation);

    // A mainland mobile number of 11 digits ("1", then 3 to 9, then nine digits).
    static bool isPhone(const QString& text);
    // Something, "@", something, ".", something, without white space.
    static bool isEmail(const QString& text);
    // "请输入手机号" when empty, "请输入正确的手机号" when not a number.
    static ValidationResult validatePhone(const QString& text);
    // "请输入" and "请输入正确的" followed by the form's name for an address.
    static ValidationResult validateEmail(const QString& text, EmailNoun noun);
    // The answer to an image captcha: present.
    static ValidationResult validateCaptchaAnswer(const QString& text);
    // A verification code: present and exactly `codeLength` characters of any kind.
    static ValidationResult validateCode(const QString& text);
};

}  // namespace tarnwick

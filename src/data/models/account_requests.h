#pragma once

#include <QString>

namespace tarnwick {

// The machine a sign-in comes from, as the service records it.
struct DeviceDescription {
    QString deviceId;
    QString deviceName;
    QString deviceType;

    friend bool operator==(const DeviceDescription&, const DeviceDescription&) = default;
};

// A sign-in as typed: the password in clear (it travels only as its MD5 digest).
struct SignInRequest {
    QString username;
    QString password;
    DeviceDescription device;

    friend bool operator==(const SignInRequest&, const SignInRequest&) = default;
};

// A new account as typed.
struct NewAccount {
    QString username;
    QString password;

    friend bool operator==(const NewAccount&, const NewAccount&) = default;
};

// The answer to an image captcha.
struct CaptchaAnswer {
    QString captchaId;
    QString captchaCode;

    friend bool operator==(const CaptchaAnswer&, const CaptchaAnswer&) = default;
};

// Where a password-reset code goes: an e-mail address or a phone number (one of them).
struct ResetCodeRequest {
    CaptchaAnswer captcha;
    QString email;
    QString phone;

    friend bool operator==(const ResetCodeRequest&, const ResetCodeRequest&) = default;
};

// A new password with the code that proves the contact.
struct PasswordReset {
    QString code;
    QString email;
    QString phone;
    QString newPassword;  // as typed

    friend bool operator==(const PasswordReset&, const PasswordReset&) = default;
};

}  // namespace tarnwick

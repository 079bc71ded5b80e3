/*
 * Declares the bodies sent and the answer data read for sign-in, registration, captchas and token
 * renewal. Each struct lists its members in fields(), pairing a name with a member and, where it
 * differs, the service's snake-case key; the shared record reader and writer walk that tuple.
 * Entries built with required are the ones an answer must carry, and the others may be missing and
 * keep their defaults.
 */
#pragma once

#include <QString>
#include <optional>

#include "models/user_model.h"
#include "record.h"

namespace tarnwick {

// The login body; the three device entries are optional and go out under snake-case keys.
struct LoginRequest {
    QString username;
    QString password;  // MD5 digest
    std::optional<QString> deviceName;
    std::optional<QString> deviceId;
    std::optional<QString> deviceType;

    static QString typeName() { return QStringLiteral("LoginRequest"); }
    static constexpr auto fields() {
        using namespace record;
        return std::tuple{
            field("username", &LoginRequest::username),
            field("password", &LoginRequest::password),
            field("deviceName", &LoginRequest::deviceName, "device_name"),
            field("deviceId", &LoginRequest::deviceId, "device_id"),
            field("deviceType", &LoginRequest::deviceType, "device_type"),
        };
    }
    TARNWICK_RECORD(LoginRequest)
};

// Every key is required, is_new_device included, so a device object that lacks any one of them
// does not read.
struct LoginDeviceInfo {
    QString id;
    QString deviceName;
    QString deviceId;
    QString deviceType;
    bool isNewDevice = false;

    static QString typeName() { return QStringLiteral("LoginDeviceInfo"); }
    static constexpr auto fields() {
        using namespace record;
        return std::tuple{
            required("id", &LoginDeviceInfo::id),
            required("deviceName", &LoginDeviceInfo::deviceName, "device_name"),
            required("deviceId", &LoginDeviceInfo::deviceId, "device_id"),
            required("deviceType", &LoginDeviceInfo::deviceType, "device_type"),
            required("isNewDevice", &LoginDeviceInfo::isNewDevice, "is_new_device"),
        };
    }
    TARNWICK_RECORD(LoginDeviceInfo)
};

// Tokens, token type and user are required; expires_at and device may be missing and leave their
// optionals empty.
struct LoginResponseData {
    QString accessToken;
    QString refreshToken;
    QString tokenType;
    std::optional<QString> expiresAt;
    // Read with LoginUser's snake-case keys; the repository converts it into a UserModel before
    // storing it.
    LoginUser user;
    std::optional<LoginDeviceInfo> device;

    static QString typeName() { return QStringLiteral("LoginResponseData"); }
    static constexpr auto fields() {
        using namespace record;
        return std::tuple{
            required("accessToken", &LoginResponseData::accessToken, "access_token"),
            required("refreshToken", &LoginResponseData::refreshToken, "refresh_token"),
            required("tokenType", &LoginResponseData::tokenType, "token_type"),
            field("expiresAt", &LoginResponseData::expiresAt, "expires_at"),
            required("user", &LoginResponseData::user),
            field("device", &LoginResponseData::device),
        };
    }
    TARNWICK_RECORD(LoginResponseData)
};

// Registration body: the same two credential keys as login, with no device details.
struct RegisterRequest {
    QString username;
    QString password;  // MD5 digest

    static QString typeName() { return QStringLiteral("RegisterRequest"); }
    static constexpr auto fields() {
        using namespace record;
        return std::tuple{field("username", &RegisterRequest::username),
                          field("password", &RegisterRequest::password)};
    }
    TARNWICK_RECORD(RegisterRequest)
};

struct RegisterUser {
    QString id;
    QString username;
    QString email;
    QString status;
    // Kept as the service's string; no date is parsed here.
    QString createdAt;

    static QString typeName() { return QStringLiteral("RegisterUser"); }
    static constexpr auto fields() {
        using namespace record;
        return std::tuple{
            required("id", &RegisterUser::id),
            required("username", &RegisterUser::username),
            required("email", &RegisterUser::email),
            required("status", &RegisterUser::status),
            required("createdAt", &RegisterUser::createdAt, "created_at"),
        };
    }
    TARNWICK_RECORD(RegisterUser)
};

struct RegisterResponseData {
    RegisterUser user;
    // The service's message is required alongside the created user.
    QString message;

    static QString typeName() { return QStringLiteral("RegisterResponseData"); }
    static constexpr auto fields() {
        using namespace record;
        return std::tuple{required("user", &RegisterResponseData::user),
                          required("message", &RegisterResponseData::message)};
    }
    TARNWICK_RECORD(RegisterResponseData)
};

struct CaptchaData {
    QString captchaId;
    QString image;  // Base64 without any "data:" prefix
    // A whole count of seconds from expire_seconds, empty when the answer omits it.
    std::optional<qint64> expireSeconds;
    // Read from either expireAt or expire_at, the two names given in one key and separated by '|'.
    std::optional<QString> expireAt;

    static QString typeName() { return QStringLiteral("CaptchaData"); }
    static constexpr auto fields() {
        using namespace record;
        return std::tuple{
            required("captchaId", &CaptchaData::captchaId, "captcha_id"),
            required("image", &CaptchaData::image),
            field("expireSeconds", &CaptchaData::expireSeconds, "expire_seconds"),
            field("expireAt", &CaptchaData::expireAt, "expireAt|expire_at"),
        };
    }
    TARNWICK_RECORD(CaptchaData)
};

// The renewal answer's data; the service may leave the refresh token as it was.
struct RefreshTokenData {
    QString accessToken;
    std::optional<QString> expiresAt;
    // Empty when refresh_token is missing; access_token is the only entry this answer must carry.
    std::optional<QString> refreshToken;

    static QString typeName() { return QStringLiteral("RefreshTokenData"); }
    static constexpr auto fields() {
        using namespace record;
        using R = RefreshTokenData;
        return std::tuple{required("accessToken", &R::accessToken, "access_token"),
                          field("expiresAt", &R::expiresAt, "expires_at"),
                          field("refreshToken", &R::refreshToken, "refresh_token")};
    }
    TARNWICK_RECORD(RefreshTokenData)
};

}  // namespace tarnwick

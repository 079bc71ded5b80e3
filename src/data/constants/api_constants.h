/*
 * Holds the service's request paths as shared QString constants and builds the three paths that
 * carry an assistant id. The fixed paths spell out "/api/v1" in full, so only the builder
 * functions follow `prefix`; changing the version means editing each literal as well.
 */
#pragma once

#include <QString>

namespace tarnwick {

// Every path of the service, relative to the gateway base URL.
struct ApiConstants {
    // Read only by the builder functions below.
    static inline const QString prefix = QStringLiteral("/api/v1");

    static inline const QString login = QStringLiteral("/api/v1/auth/login");
    // Named registerPath because register is a C++ keyword.
    static inline const QString registerPath = QStringLiteral("/api/v1/auth/register");
    static inline const QString logout = QStringLiteral("/api/v1/auth/logout");
    static inline const QString me = QStringLiteral("/api/v1/auth/me");
    static inline const QString refresh = QStringLiteral("/api/v1/auth/refresh");
    static inline const QString validate = QStringLiteral("/api/v1/auth/validate");
    static inline const QString sendResetCode = QStringLiteral("/api/v1/auth/send-reset-code");
    static inline const QString resetPassword = QStringLiteral("/api/v1/auth/reset-password");
    static inline const QString captcha = QStringLiteral("/api/v1/captcha");
    static inline const QString sendPhoneCode = QStringLiteral("/api/v1/users/me/send-phone-code");
    static inline const QString sendEmailCode = QStringLiteral("/api/v1/users/me/send-email-code");
    static inline const QString bindPhone = QStringLiteral("/api/v1/users/me/bind-phone");
    static inline const QString bindEmail = QStringLiteral("/api/v1/users/me/bind-email");
    static inline const QString unbindEmail = QStringLiteral("/api/v1/users/me/unbind-email");
    static inline const QString userAssistants = QStringLiteral("/api/v1/users/me/assistants");
    static inline const QString assistants = QStringLiteral("/api/v1/assistants");
    static inline const QString assistantTags = QStringLiteral("/api/v1/assistants/tags");
    static inline const QString checkUpdate = QStringLiteral("/api/v1/client/check-update");
    static inline const QString systemConfig = QStringLiteral("/api/v1/client/system-config");

    // The id is appended as given, so "42" yields "/api/v1/assistants/42"; the id must already be
    // fit to sit in a path.
    static QString assistantDetail(const QString& id) {
        return prefix + QStringLiteral("/assistants/") + id;
    }
    // Same base as assistantDetail() with "/download" added, e.g.
    // "/api/v1/assistants/42/download".
    static QString assistantDownload(const QString& id) {
        return prefix + QStringLiteral("/assistants/") + id + QStringLiteral("/download");
    }
    // Under the current user's list, unlike assistantDetail(): "/api/v1/users/me/assistants/42".
    static QString userAssistantDelete(const QString& id) {
        return prefix + QStringLiteral("/users/me/assistants/") + id;
    }
};

}  // namespace tarnwick

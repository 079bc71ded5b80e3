#pragma once

#include <QString>

namespace tarnwick {

// Base of every event carried by the EventBus.
struct AppEvent {
    virtual ~AppEvent() = default;
};

// The sign-in can no longer be renewed; reason is "refresh_failed" or "no_refresh_token".
struct TokenExpiredEvent : AppEvent {
    explicit TokenExpiredEvent(QString r) : reason(std::move(r)) {}
    QString reason;

    QString toString() const {
        return QStringLiteral("TokenExpiredEvent(reason: ") + reason + QLatin1Char(')');
    }
    friend bool operator==(const TokenExpiredEvent& a, const TokenExpiredEvent& b) {
        return a.reason == b.reason;
    }
};

}  // namespace tarnwick

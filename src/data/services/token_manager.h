#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>

namespace tarnwick {

class SecureDataService;
class Clock;

// The access token, the refresh token and the access token's expiry, in the protected store.
class TokenManager {
public:
    static constexpr int kDefaultLifetimeSeconds = 7200;
    static constexpr int kExpiryMarginSeconds = 5 * 60;

    explicit TokenManager(std::shared_ptr<SecureDataService> store, const Clock* clock = nullptr);

    QCoro::Task<> saveTokens(QString accessToken, std::optional<QString> expiresAt,
                             QString refreshToken);
    QCoro::Task<> updateAccessToken(QString accessToken, std::optional<QString> expiresAt);
    QCoro::Task<> saveRefreshToken(QString refreshToken);

    QCoro::Task<std::optional<QString>> getAccessToken();
    QCoro::Task<std::optional<QString>> getRefreshToken();
    QCoro::Task<std::optional<QString>> getTokenExpiresAt();

    // Expired when no expiry is stored, when it does not parse, or within five minutes of it.
    QCoro::Task<bool> isTokenExpired();
    QCoro::Task<bool> hasValidToken();
    QCoro::Task<> clearTokens();

    // An ISO-8601 text with a zone is an instant; one without is local time.
    static QDateTime parseIsoDateTime(const QString& text);

private:
    QString defaultExpiry() const;

    std::shared_ptr<SecureDataService> _store;
    const Clock* _clock;
    // The last expiry text read and its parsed form: every request asks for it.
    QString _parsedExpiryText;
    QDateTime _parsedExpiry;
};

}  // namespace tarnwick

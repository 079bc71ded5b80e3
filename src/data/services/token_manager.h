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

    // Which sign-in the stored tokens belong to. It changes the moment a sign-in starts saving
    // new tokens and the moment the tokens start being cleared, so work begun for one session
    // (a renewal, a re-sent request) can tell that its session has ended.
    quint64 session() const { return _session; }
    // A renewal's writes for `session`: the new access token, its expiry and, when given, the
    // new refresh token. Each write happens only while `session` is still the current one; false
    // when it ended before all were written (what was written then is the ended session's and
    // is cleared or overwritten by whatever ended it).
    QCoro::Task<bool> saveRenewal(quint64 session, QString accessToken,
                                  std::optional<QString> expiresAt,
                                  std::optional<QString> refreshToken);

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
    quint64 _session = 0;
};

}  // namespace tarnwick

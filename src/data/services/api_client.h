#pragma once

#include <QCoroTask>
#include <QObject>
#include <QTimer>
#include <memory>

#include "app_event.h"
#include "http/http_client.h"

namespace tarnwick {

class EventBus;
class TokenManager;

// A renewal's outcome that every waiter of its session shares.
class PendingRenewal : public QObject {
    Q_OBJECT
public:
    explicit PendingRenewal(quint64 renewed) : session(renewed) {}
    const quint64 session;  // the sign-in it renews (TokenManager::session)
    void complete(bool outcome);
    bool isDone() const { return _done; }
    bool outcome() const { return _outcome; }

Q_SIGNALS:
    void completed(bool outcome);

private:
    bool _done = false;
    bool _outcome = false;
};

// The one client of the service's JSON API: gateway address, time-outs, common headers, the
// access token on every request that needs one, transparent renewal and one re-send, and the
// periodic token check.
class ApiClient : public QObject {
    Q_OBJECT
public:
    static constexpr int kRefreshPeriodSeconds = 3300;
    static constexpr std::chrono::milliseconds kTotalTimeout{30000};
    static constexpr qint64 kMaxAnswerBytes = 4 << 20;
    static constexpr int kMaxRedirects = 5;

    // `options.baseUrl` is the gateway; the headers and time-outs are set here unless given.
    ApiClient(std::shared_ptr<EventBus> eventBus, std::shared_ptr<TokenManager> tokenManager,
              HttpClientOptions options);
    ~ApiClient() override;

    HttpClient& http() { return *_http; }
    const std::shared_ptr<TokenManager>& tokenManager() const { return _tokenManager; }

    void startTokenRefreshTimer();
    void stopTokenRefreshTimer();
    const QTimer* refreshTimer() const { return _refreshTimer.get(); }

    // Paths that never carry a token.
    static bool _shouldSkipTokenCheck(const QString& path);
    // Paths a signed-out user may call: the token goes along when a valid one is stored, and
    // their answers are never treated as an expired sign-in.
    static bool isOptionalSignInPath(const QString& path);
    // The rejection for a sign-in that can no longer be renewed (status 401, code 2001).
    static TransportError expiredSignInError();

    // Renewal and its outcome belong to one session (TokenManager::session): the one current
    // when they are called, or the one given. A renewal whose session ends before its answer
    // arrives leaves the store and the event bus alone and counts as failed, and a session
    // never waits for, or takes the outcome of, another session's renewal.
    QCoro::Task<bool> _ensureValidToken();
    QCoro::Task<bool> _ensureValidToken(quint64 session);
    QCoro::Task<bool> _refreshTokenWithLock();
    QCoro::Task<bool> _refreshTokenWithLock(quint64 session);
    QCoro::Task<bool> _doRefreshToken(quint64 session);
    // Clears the tokens and raises the event, unless `session` has already ended.
    QCoro::Task<> _handleRefreshFailed(TokenExpiredEvent event, quint64 session);
    QCoro::Task<> _checkAndRefreshToken();

    // A renewal of the current session is under way.
    bool isRefreshing() const;

private:
    std::shared_ptr<EventBus> _eventBus;
    std::shared_ptr<TokenManager> _tokenManager;
    HttpClient* _http;
    std::shared_ptr<PendingRenewal> _pendingRenewal;
    std::unique_ptr<QTimer> _refreshTimer;
};

}  // namespace tarnwick

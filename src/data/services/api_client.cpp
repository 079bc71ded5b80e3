/*
 * Builds the one HTTP client of the JSON API and hangs two interceptors on it: one logs transport
 * errors, and the other attaches the access token, renews it and re-sends a request that was
 * refused with a sign-in code once. Renewals are shared through one PendingRenewal per session, so
 * requests of the same session that arrive together wait for a single refresh call and take its
 * outcome. After each await, the code checks TokenManager::session again, so an ended session
 * neither stores nor clears tokens. A failed renewal clears the tokens and raises
 * TokenExpiredEvent, and a timer started by startTokenRefreshTimer renews expired tokens ahead of
 * requests.
 */
#include "services/api_client.h"

#include <QByteArrayMatcher>
#include <QCoroSignal>
#include <QJsonObject>
#include <QPointer>

#include "app_logger.h"
#include "constants/api_constants.h"
#include "detached_task.h"
#include "event_bus.h"
#include "models/auth_models.h"
#include "record.h"
#include "services/token_manager.h"

namespace tarnwick {

namespace {

// The request's path without scheme, host or query.
QString pathOf(const HttpRequest& request) {
    // A relative path only has its query cut by hand, so "/api/x?a=1" gives "/api/x"; anything
    // else is parsed as a full URL and reduced to its path.
    const QString& p = request.path;
    if (p.startsWith(QLatin1Char('/'))) {
        const qsizetype q = p.indexOf(QLatin1Char('?'));
        return q < 0 ? p : p.left(q);
    }
    return QUrl(p).path();
}

// Whether the raw body may carry "code": 2001, 2002 or 2003 somewhere. A cheap scan that lets
// almost every answer skip the full parse; a hit is checked by parsing.
bool mayCarrySignInCode(const QByteArray& body) {
    // The key and matcher are built once. Each occurrence of "code" is tried in turn, and a hit
    // needs optional whitespace, a colon, more whitespace and then 2001, 2002 or 2003 by its first
    // four characters.
    static const QByteArray key("\"code\"");
    static const QByteArrayMatcher matcher(key);
    for (qsizetype at = matcher.indexIn(body); at >= 0;
         at = matcher.indexIn(body, at + key.size())) {
        qsizetype i = at + key.size();
        const auto skipSpace = [&] {
            while (i < body.size() &&
                   (body[i] == ' ' || body[i] == '\t' || body[i] == '\n' || body[i] == '\r'))
                ++i;
        };
        skipSpace();
        // "code" that is not followed by a colon, such as a word inside a string value, is skipped
        // and the search resumes after it.
        if (i >= body.size() || body[i] != ':') continue;
        ++i;
        skipSpace();
        // The bounds test makes sure a fourth character exists: `"code": 2002,` hits, while
        // `"code":200}` does not. Longer numbers such as 20015 also hit, which is why a hit is
        // parsed again later.
        if (body.mid(i, 3) == "200" && i + 3 < body.size() && body[i + 3] >= '1' &&
            body[i + 3] <= '3')
            return true;
    }
    return false;
}

// Writes every transport error of the chain to the log and passes it on.
class LoggingInterceptor final : public Interceptor {
public:
    explicit LoggingInterceptor(QUrl baseUrl) : _baseUrl(std::move(baseUrl)) {}

    // The logged URL is built from the base address, and the error is passed on unchanged so the
    // caller still sees it.
    QCoro::Task<ErrorStep> onError(TransportError error, HttpRequest request) override {
        AppLogger::error(QStringLiteral("[HTTP] 请求失败: ") + request.url(_baseUrl).toString(),
                         error.message());
        co_return ErrorStep::passOn(std::move(error));
    }

private:
    QUrl _baseUrl;
};

// The session a request was sent for, kept with the request.
const QString kSessionKey = QStringLiteral("session");

// onRequest stores the session on the request, so the response and the retry use that session; a
// request that has not been stamped yet takes the current one.
quint64 sessionOf(const HttpRequest& request, const TokenManager& tokens) {
    const QVariant stored = request.extra.value(kSessionKey);
    return stored.isValid() ? stored.toULongLong() : tokens.session();
}

// Attaches the access token, renews it when needed and re-sends a refused request once. Each
// request belongs to the session it was sent for: once that session has ended (signed out, or
// another user signed in), the request is neither renewed for nor re-sent, and never goes out
// with the next session's token.
class TokenInterceptor final : public Interceptor {
public:
    explicit TokenInterceptor(ApiClient* client) : _client(client) {}

    // Requests fall into three kinds. Skipped paths go out bare, optional sign-in paths get a
    // token only if one is valid, and every other path must have a valid or renewed token of its
    // session.
    QCoro::Task<RequestStep> onRequest(HttpRequest request) override {
        const QString path = pathOf(request);
        if (ApiClient::_shouldSkipTokenCheck(path))
            co_return RequestStep::passOn(std::move(request));
        TokenManager& tokens = *_client->tokenManager();
        // On these paths, no renewal is attempted and store errors are swallowed, so a signed-out
        // user's call still goes out, just without a header.
        if (ApiClient::isOptionalSignInPath(path)) {
            bool valid = false;
            try {
                valid = co_await tokens.hasValidToken();
            } catch (...) {
                valid = false;  // an unreadable store only means: go without a token
            }
            if (valid) {
                std::optional<QString> token;
                try {
                    token = co_await tokens.getAccessToken();
                } catch (...) {
                }
                if (token && !token->isEmpty())
                    request.headers["Authorization"] = "Bearer " + token->toUtf8();
            }
            co_return RequestStep::passOn(std::move(request));
        }
        const quint64 session = sessionOf(request, tokens);
        // This call may await a renewal; false means the token could not be renewed or the session
        // ended, and the request is refused with a 401 instead of going out.
        const bool ok = co_await _client->_ensureValidToken(session);
        if (!ok) co_return RequestStep::reject(ApiClient::expiredSignInError());
        const auto token = co_await tokens.getAccessToken();
        // The token read may already belong to a new sign-in if the session changed during the
        // await, so the request is refused rather than sent with it.
        if (tokens.session() != session)
            co_return RequestStep::reject(ApiClient::expiredSignInError());
        if (token && !token->isEmpty())
            request.headers["Authorization"] = "Bearer " + token->toUtf8();
        // The stamp ties the rest of this request's life, its response and any retry, to this
        // session.
        request.extra.insert(kSessionKey, QVariant::fromValue<qulonglong>(session));
        co_return RequestStep::passOn(std::move(request));
    }

    QCoro::Task<ResponseStep> onResponse(HttpResponse response) override {
        const QString path = pathOf(response.request);
        if (ApiClient::_shouldSkipTokenCheck(path) || ApiClient::isOptionalSignInPath(path))
            co_return ResponseStep::passOn(std::move(response));
        // Most answers stop here after the byte scan; only a hit pays for the JSON parse.
        if (!mayCarrySignInCode(response.body)) co_return ResponseStep::passOn(std::move(response));
        const QJsonValue body = response.data();
        const QJsonValue code =
            body.isObject() ? body.toObject().value(QStringLiteral("code")) : QJsonValue();
        const qint64 sentinel = std::numeric_limits<qint64>::min();
        // A missing or non-numeric code becomes the sentinel, which falls outside 2001 to 2003 and
        // passes the response through.
        const qint64 value = code.isDouble() ? code.toInteger(sentinel) : sentinel;
        if (value < 2001 || value > 2003) co_return ResponseStep::passOn(std::move(response));

        // A refusal that arrives for an ended session is that session's business no more.
        TokenManager& tokens = *_client->tokenManager();
        const quint64 session = sessionOf(response.request, tokens);
        if (tokens.session() != session)
            co_return ResponseStep::reject(ApiClient::expiredSignInError());
        // A second refusal of a request that was already re-sent means renewal did not help, so
        // the tokens are cleared and the event raised for this session.
        if (response.request.extra.value(QStringLiteral("hasRetried")).toBool()) {
            const TokenExpiredEvent event(QStringLiteral("refresh_failed"));
            co_await _client->_handleRefreshFailed(event, session);
            co_return ResponseStep::reject(ApiClient::expiredSignInError());
        }
        // This joins the session's running renewal if there is one, so many refused requests cause
        // one refresh call.
        if (!co_await _client->_refreshTokenWithLock(session))
            co_return ResponseStep::reject(ApiClient::expiredSignInError());

        // The copy keeps the session stamp in extra, so the retry stays bound to the same session.
        HttpRequest retry = response.request;
        const auto token = co_await tokens.getAccessToken();
        if (tokens.session() != session)
            co_return ResponseStep::reject(ApiClient::expiredSignInError());
        retry.headers["Authorization"] = "Bearer " + token.value_or(QString()).toUtf8();
        // If the retry's answer comes back through this interceptor, this mark sends a second
        // sign-in refusal to the branch above instead of renewing again.
        retry.extra.insert(QStringLiteral("hasRetried"), true);
        std::optional<HttpResponse> second;
        QString failure;
        try {
            second = co_await _client->http().fetch(std::move(retry));
        } catch (...) {
            failure = describeException(std::current_exception());
        }
        // The retry's response replaces the original refused one for the caller; a retry that
        // throws is logged and reported as an expired sign-in.
        if (second) co_return ResponseStep::resolve(std::move(*second));
        AppLogger::error(QStringLiteral("[HTTP] onResponse 重试失败: ") + failure);
        co_return ResponseStep::reject(ApiClient::expiredSignInError());
    }

private:
    ApiClient* _client;
};

}  // namespace

// The outcome is stored before the signal is emitted, so waiters that resume and callers that
// arrive later both read the same stored result.
void PendingRenewal::complete(bool outcome) {
    _done = true;
    _outcome = outcome;
    Q_EMIT completed(outcome);
}

ApiClient::ApiClient(std::shared_ptr<EventBus> eventBus, std::shared_ptr<TokenManager> tokenManager,
                     HttpClientOptions options)
    : _eventBus(std::move(eventBus)), _tokenManager(std::move(tokenManager)) {
    options.defaultHeaders.insert("Content-Type", "application/json");
    options.defaultHeaders.insert("Accept", "application/json");
    // Answers of the JSON API are small: a trickle or a flood from a broken or hostile server
    // ends as a failure, and a redirect never takes the tokens to another origin.
    if (options.totalTimeout.count() == 0) options.totalTimeout = kTotalTimeout;
    // A zero value means the option was not given, so the 30 s and 4 MiB limits declared in the
    // header apply.
    if (options.maxBodyBytes == 0) options.maxBodyBytes = kMaxAnswerBytes;
    options.sameOriginRedirectsOnly = true;
    options.maxRedirects = kMaxRedirects;
    const QUrl baseUrl = options.baseUrl;
    // The client is created with this object as its parent, so Qt deletes it together with the
    // ApiClient.
    _http = new HttpClient(std::move(options), this);
    _http->addInterceptor(std::make_shared<LoggingInterceptor>(baseUrl));
    _http->addInterceptor(std::make_shared<TokenInterceptor>(this));
}

ApiClient::~ApiClient() = default;

// The test compares the whole path, without its query, against the fixed list; a prefix or a
// sub-path does not match.
bool ApiClient::_shouldSkipTokenCheck(const QString& path) {
    static const QStringList paths{ApiConstants::login,        ApiConstants::registerPath,
                                   ApiConstants::refresh,      ApiConstants::validate,
                                   ApiConstants::captcha,      ApiConstants::sendResetCode,
                                   ApiConstants::resetPassword};
    return paths.contains(path);
}

bool ApiClient::isOptionalSignInPath(const QString& path) {
    return path == ApiConstants::checkUpdate || path == ApiConstants::systemConfig;
}

TransportError ApiClient::expiredSignInError() {
    return TransportError(TransportErrorKind::BadResponse, QStringLiteral("认证已过期，请重新登录"),
                          401);
}

// A renewal left over from an ended session does not count.
bool ApiClient::isRefreshing() const {
    return _pendingRenewal && _pendingRenewal->session == _tokenManager->session();
}

QCoro::Task<bool> ApiClient::_ensureValidToken() {
    co_return co_await _ensureValidToken(_tokenManager->session());
}

QCoro::Task<bool> ApiClient::_ensureValidToken(quint64 session) {
    if (session != _tokenManager->session()) co_return false;
    // A renewal already under way for the same session is joined: the caller waits for its signal
    // unless it has finished, then takes its outcome.
    if (const auto pending = _pendingRenewal; pending && pending->session == session) {
        if (!pending->isDone()) co_await qCoro(pending.get(), &PendingRenewal::completed);
        co_return pending->outcome();
    }
    const bool expired = co_await _tokenManager->isTokenExpired();
    // The session may have ended while the expiry was being read; in that case the caller gets
    // false and no renewal is started for it.
    if (session != _tokenManager->session()) co_return false;
    if (expired) co_return co_await _refreshTokenWithLock(session);
    co_return true;
}

QCoro::Task<bool> ApiClient::_refreshTokenWithLock() {
    co_return co_await _refreshTokenWithLock(_tokenManager->session());
}

QCoro::Task<bool> ApiClient::_refreshTokenWithLock(quint64 session) {
    // An ended session is not renewed: that would renew (and hand out) the next one's token.
    if (session != _tokenManager->session()) co_return false;
    if (const auto pending = _pendingRenewal; pending && pending->session == session) {
        if (!pending->isDone()) co_await qCoro(pending.get(), &PendingRenewal::completed);
        co_return pending->outcome();
    }
    // A renewal still running for an ended session is left to finish on its own; this session
    // gets a renewal of its own.
    const auto pending = std::make_shared<PendingRenewal>(session);
    // The renewal is published before the first await so that calls arriving meanwhile find it and
    // wait on it instead of starting another.
    _pendingRenewal = pending;
    // The client may be destroyed while the refresh is awaited; the guard keeps its members
    // untouched then, while the local shared pointer keeps the waiters' object alive.
    QPointer<ApiClient> self(this);
    bool outcome = false;
    try {
        outcome = co_await _doRefreshToken(session);
    } catch (...) {
        outcome = false;
    }
    // The slot is cleared only if it still holds this renewal, because a newer session may have
    // put its own there. Completing afterwards lets later callers start fresh.
    if (self && _pendingRenewal == pending) _pendingRenewal.reset();
    pending->complete(outcome);
    co_return outcome;
}

QCoro::Task<bool> ApiClient::_doRefreshToken(quint64 session) {
    const auto refreshToken = co_await _tokenManager->getRefreshToken();
    if (session != _tokenManager->session()) co_return false;
    // Having no refresh token at all counts as a failed renewal: the tokens are cleared and the
    // event raised.
    if (!refreshToken || refreshToken->isEmpty()) {
        AppLogger::error(QStringLiteral("[Token] 刷新失败: 没有可用的 refresh token"));
        const TokenExpiredEvent event(QStringLiteral("no_refresh_token"));
        co_await _handleRefreshFailed(event, session);
        co_return false;
    }

    HttpRequest request;
    request.method = "POST";
    request.path = ApiConstants::refresh;
    request.headers["Authorization"] = "Bearer " + refreshToken->toUtf8();

    // Broken is the default, so any path that sets nothing else ends in clearing the tokens.
    enum class Outcome { Renewed, Refused, NetworkDown, Broken } outcome = Outcome::Broken;
    QString detail;
    std::optional<RefreshTokenData> renewed;
    try {
        const HttpResponse response = co_await _http->fetch(std::move(request));
        const QJsonValue body = response.data();
        const QJsonObject object = body.toObject();
        const QJsonValue code = object.value(QStringLiteral("code"));
        // Renewal needs status 200, an object and a numeric code of exactly 0. toInteger(-1) gives
        // -1 for a fractional value such as 0.5, so that case is refused.
        if (response.status == 200 && body.isObject() && code.isDouble() &&
            code.toInteger(-1) == 0 && code.toDouble() == 0.0) {
            const QJsonValue dataValue = object.value(QStringLiteral("data"));
            if (!dataValue.isObject()) record::missingKey(QStringLiteral("data"));
            renewed = record::fromJson<RefreshTokenData>(dataValue.toObject());
            outcome = Outcome::Renewed;
        } else {
            const QJsonValue message = object.value(QStringLiteral("message"));
            detail = QString::number(response.status) + QStringLiteral(" - ") +
                     (message.isString() ? message.toString() : QStringLiteral("未知错误"));
            outcome = Outcome::Refused;
        }
    } catch (const TransportError& e) {
        detail = e.message();
        // Only a connection error keeps the tokens; every other transport failure is treated like
        // a broken answer.
        outcome = e.kind() == TransportErrorKind::ConnectionError ? Outcome::NetworkDown
                                                                  : Outcome::Broken;
    } catch (...) {
        detail = describeException(std::current_exception());
        outcome = Outcome::Broken;
    }

    // The answer came for a session that has ended meanwhile (signed out, or another user
    // signed in): it is dropped, whatever it says. Its tokens would bring the ended session back
    // or replace the next user's; its failure would clear the next user's tokens.
    if (session != _tokenManager->session()) co_return false;

    if (outcome == Outcome::Renewed) {
        try {
            // The store also checks the session; false means it ended inside the save, and the
            // renewal counts as failed without clearing anything.
            const bool kept = co_await _tokenManager->saveRenewal(
                session, renewed->accessToken, renewed->expiresAt, renewed->refreshToken);
            AppLogger::event(kept ? QStringLiteral("登录凭据已续期")
                                  : QStringLiteral("登录凭据续期结果已作废（会话已结束）"));
            co_return kept;
        } catch (...) {
            detail = describeException(std::current_exception());
            // A save that throws falls through to the Broken case and clears the tokens.
            outcome = Outcome::Broken;
        }
    }

    switch (outcome) {
        case Outcome::Renewed:
            co_return true;
        // The network being down returns false and leaves the tokens stored, so a later request or
        // timer tick can try again.
        case Outcome::NetworkDown:
            AppLogger::error(QStringLiteral("[Token] 刷新网络错误，不清除 Token: ") + detail);
            co_return false;
        case Outcome::Refused:
            AppLogger::error(QStringLiteral("[Token] 刷新失败: ") + detail);
            break;
        case Outcome::Broken:
            AppLogger::error(QStringLiteral("[Token] 刷新异常: ") + detail);
            break;
    }
    const TokenExpiredEvent event(QStringLiteral("refresh_failed"));
    co_await _handleRefreshFailed(event, session);
    co_return false;
}

QCoro::Task<> ApiClient::_handleRefreshFailed(TokenExpiredEvent event, quint64 session) {
    if (session != _tokenManager->session()) co_return;
    // Clearing ends the session at once; the event is raised only if no new session has begun
    // while the removals ran.
    QCoro::Task<> clearing = _tokenManager->clearTokens();
    // The session is read after clearTokens has started, which per the comment above already ends
    // the session. If another sign-in begins during the awaited removals, the number differs and
    // no event is raised.
    const quint64 cleared = _tokenManager->session();
    co_await std::move(clearing);
    if (cleared == _tokenManager->session()) _eventBus->emit<TokenExpiredEvent>(event);
}

QCoro::Task<> ApiClient::_checkAndRefreshToken() {
    QString failure;
    try {
        const quint64 session = _tokenManager->session();
        // Expired tokens are renewed for the session current when the check began; any exception
        // is caught and logged, never thrown to the timer.
        if (co_await _tokenManager->isTokenExpired()) co_await _refreshTokenWithLock(session);
        co_return;
    } catch (...) {
        failure = describeException(std::current_exception());
    }
    AppLogger::error(QStringLiteral("[Token] 定时检查异常: ") + failure);
}

// Calling this again replaces the running timer, so at most one periodic check exists.
void ApiClient::startTokenRefreshTimer() {
    stopTokenRefreshTimer();
    _refreshTimer = std::make_unique<QTimer>();
    _refreshTimer->setInterval(std::chrono::seconds(kRefreshPeriodSeconds));
    // The connection's context is this client, so ticks stop when the client is destroyed; each
    // tick starts a detached check every 3300 seconds (55 minutes).
    connect(_refreshTimer.get(), &QTimer::timeout, this, [this] {
        startDetached(_checkAndRefreshToken(), QStringLiteral("[Token] 定时检查异常: "));
    });
    _refreshTimer->start();
    // The first check runs at once rather than after the first period.
    startDetached(_checkAndRefreshToken(), QStringLiteral("[Token] 定时检查异常: "));
}

void ApiClient::stopTokenRefreshTimer() {
    // Destroying the timer stops it and drops its connection; calling this with no timer does
    // nothing.
    _refreshTimer.reset();
}

}  // namespace tarnwick

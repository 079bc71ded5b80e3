#include "services/token_manager.h"

#include "platform/clock.h"
#include "services/secure_data_service.h"

namespace tarnwick {

namespace {
const QString kAccessToken = QStringLiteral("access_token");
const QString kRefreshToken = QStringLiteral("refresh_token");
const QString kExpiresAt = QStringLiteral("token_expires_at");
}  // namespace

TokenManager::TokenManager(std::shared_ptr<SecureDataService> store, const Clock* clock)
    : _store(std::move(store)), _clock(clock ? clock : &Clock::system()) {}

QDateTime TokenManager::parseIsoDateTime(const QString& text) {
    // Qt reads a text without a zone designator as local time.
    return QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
}

QString TokenManager::defaultExpiry() const {
    return _clock->now()
        .toLocalTime()
        .addSecs(kDefaultLifetimeSeconds)
        .toString(Qt::ISODate)
        .left(19);
}

QCoro::Task<> TokenManager::saveTokens(QString accessToken, std::optional<QString> expiresAt,
                                       QString refreshToken) {
    ++_session;  // a new sign-in: whatever was under way for the previous one is stale now
    co_await _store->write(kAccessToken, accessToken);
    co_await _store->write(kRefreshToken, refreshToken);
    const QString expiry = expiresAt.value_or(defaultExpiry());
    co_await _store->write(kExpiresAt, expiry);
}

QCoro::Task<> TokenManager::updateAccessToken(QString accessToken,
                                              std::optional<QString> expiresAt) {
    co_await _store->write(kAccessToken, accessToken);
    const QString expiry = expiresAt.value_or(defaultExpiry());
    co_await _store->write(kExpiresAt, expiry);
}

QCoro::Task<> TokenManager::saveRefreshToken(QString refreshToken) {
    co_await _store->write(kRefreshToken, refreshToken);
}

QCoro::Task<bool> TokenManager::saveRenewal(quint64 session, QString accessToken,
                                            std::optional<QString> expiresAt,
                                            std::optional<QString> refreshToken) {
    // Checked right before each write is handed to the store, which carries out writes and
    // removals in the order they were handed over: a sign-out or sign-in that begins while one
    // of these is on its way is carried out after it.
    if (session != _session) co_return false;
    co_await _store->write(kAccessToken, accessToken);
    if (session != _session) co_return false;
    const QString expiry = expiresAt.value_or(defaultExpiry());
    co_await _store->write(kExpiresAt, expiry);
    if (!refreshToken) co_return session == _session;
    if (session != _session) co_return false;
    co_await _store->write(kRefreshToken, *refreshToken);
    co_return session == _session;
}

QCoro::Task<std::optional<QString>> TokenManager::getAccessToken() {
    co_return co_await _store->read(kAccessToken);
}

QCoro::Task<std::optional<QString>> TokenManager::getRefreshToken() {
    co_return co_await _store->read(kRefreshToken);
}

QCoro::Task<std::optional<QString>> TokenManager::getTokenExpiresAt() {
    co_return co_await _store->read(kExpiresAt);
}

QCoro::Task<bool> TokenManager::isTokenExpired() {
    const auto stored = co_await _store->read(kExpiresAt);
    if (!stored) co_return true;
    if (*stored != _parsedExpiryText || _parsedExpiryText.isNull()) {
        _parsedExpiry = parseIsoDateTime(*stored);
        _parsedExpiryText = *stored;
    }
    const QDateTime expiry = _parsedExpiry;
    if (!expiry.isValid()) co_return true;
    co_return _clock->now() > expiry.addSecs(-kExpiryMarginSeconds);
}

QCoro::Task<bool> TokenManager::hasValidToken() {
    const auto token = co_await _store->read(kAccessToken);
    if (!token || token->isEmpty()) co_return false;
    co_return !(co_await isTokenExpired());
}

QCoro::Task<> TokenManager::clearTokens() {
    ++_session;  // the session ends here, before the removals finish
    co_await _store->remove(kAccessToken);
    co_await _store->remove(kRefreshToken);
    co_await _store->remove(kExpiresAt);
}

}  // namespace tarnwick

/*
 * Keeps the remembered user name, the password and their expiry in the secure store, and keeps the
 * remember-me and auto-login flags in preferences. Saving with rememberMe off clears the stored
 * entries instead. Validity is judged only by comparing the stored expiry with the clock.
 */
#include "services/credential_manager.h"

#include "platform/clock.h"
#include "platform/preferences.h"
#include "preference_keys.h"
#include "services/secure_data_service.h"
#include "services/token_manager.h"

namespace tarnwick {

namespace {
const QString kUsername = QStringLiteral("remembered_username");
const QString kPassword = QStringLiteral("remembered_password");
const QString kExpires = QStringLiteral("remember_me_expires");
}  // namespace

CredentialManager::CredentialManager(std::shared_ptr<SecureDataService> store,
                                     Preferences& preferences, const Clock* clock)
    : _store(std::move(store)),
      _preferences(preferences),
      _clock(clock ? clock : &Clock::system()) {}

QCoro::Task<> CredentialManager::saveCredentials(QString username, QString password,
                                                 bool rememberMe, bool autoLogin) {
    // Turning remember-me off leaves both preference flags as they were; only the stored entries
    // and the legacy keys are cleared.
    if (!rememberMe) {
        co_await clearCredentials();
        co_return;
    }
    co_await _store->write(kUsername, username);
    co_await _store->write(kPassword, password);
    // The expiry is local time plus kLifetimeSeconds, cut to 19 characters (yyyy-MM-ddTHH:mm:ss)
    // so any zone offset is dropped and parseIsoDateTime reads it back as local time. Saved at
    // 10:00:00, the credentials expire at 10:00:00 seven days later.
    const QString expires =
        _clock->now().toLocalTime().addSecs(kLifetimeSeconds).toString(Qt::ISODate).left(19);
    co_await _store->write(kExpires, expires);
    // The flags are written only after all three store writes have finished.
    PreferenceKeys::rememberMe.write(_preferences, true);
    PreferenceKeys::autoLogin.write(_preferences, autoLogin);
}

QCoro::Task<> CredentialManager::clearCredentials() {
    co_await _store->remove(kUsername);
    co_await _store->remove(kPassword);
    co_await _store->remove(kExpires);
    for (const char* legacy : {"cred_remember_me", "cred_auto_login", "cred_username",
                               "cred_password", "cred_expires_at"})
        _preferences.remove(QString::fromLatin1(legacy));
}

QCoro::Task<> CredentialManager::clearAutoLogin() {
    PreferenceKeys::autoLogin.write(_preferences, false);
    co_return;
}

QCoro::Task<std::optional<QString>> CredentialManager::getSavedUsername() {
    co_return co_await _store->read(kUsername);
}

QCoro::Task<std::optional<QString>> CredentialManager::getSavedPassword() {
    co_return co_await _store->read(kPassword);
}

QCoro::Task<bool> CredentialManager::areCredentialsValid() {
    const auto stored = co_await _store->read(kExpires);
    if (!stored) co_return false;
    const QDateTime expiry = TokenManager::parseIsoDateTime(*stored);
    if (!expiry.isValid()) co_return false;
    // Valid only strictly before the expiry, so at the expiry second itself the credentials
    // already count as invalid.
    co_return _clock->now() < expiry;
}

bool CredentialManager::isRememberMeEnabled() const {
    return PreferenceKeys::rememberMe.read(_preferences);
}

bool CredentialManager::isAutoLoginEnabled() const {
    return PreferenceKeys::autoLogin.read(_preferences);
}

}  // namespace tarnwick

/*
 * Declares the credential manager. The store is shared, the clock is a non-owning pointer, and the
 * preferences object is held by reference.
 */
#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

namespace tarnwick {

class SecureDataService;
class Preferences;
class Clock;

// The "记住密码" and "自动登录" choices and the remembered user name and password.
class CredentialManager {
public:
    // 604800 s is seven days, the span added to the save time.
    static constexpr int kLifetimeSeconds = 604800;

    CredentialManager(std::shared_ptr<SecureDataService> store, Preferences& preferences,
                      const Clock* clock = nullptr);

    QCoro::Task<> saveCredentials(QString username, QString password, bool rememberMe,
                                  bool autoLogin);
    QCoro::Task<> clearCredentials();
    QCoro::Task<> clearAutoLogin();
    QCoro::Task<std::optional<QString>> getSavedUsername();
    QCoro::Task<std::optional<QString>> getSavedPassword();
    QCoro::Task<bool> areCredentialsValid();

    bool isRememberMeEnabled() const;
    bool isAutoLoginEnabled() const;

private:
    std::shared_ptr<SecureDataService> _store;
    // Held by reference, so the Preferences passed in must outlive the manager.
    Preferences& _preferences;
    const Clock* _clock;
};

}  // namespace tarnwick

#pragma once

#include <QObject>
#include <memory>

#include "auth/auth_state.h"
#include "auth_use_cases.h"
#include "event_bus.h"

namespace tarnwick {

class ProviderContainer;

// The one place that knows whether a user is signed in.
class Auth : public QObject {
    Q_OBJECT
public:
    explicit Auth(ProviderContainer& container);
    ~Auth() override;

    const AuthState& state() const { return _state; }

    QCoro::Task<bool> login(QString username, QString password, bool autoLogin, QString deviceId,
                            QString deviceName, QString deviceType, bool rememberMe);
    QCoro::Task<bool> autoLogin(QString deviceId, QString deviceName, QString deviceType);
    QCoro::Task<bool> registerUser(QString username, QString password);
    // Returns once the service and the local stores are signed out; the return to the guest
    // state follows on its own.
    QCoro::Task<> logout();
    QCoro::Task<> refreshUserInfo();
    void clearError();

    void onTokenExpired(const TokenExpiredEvent& event);

Q_SIGNALS:
    void stateChanged();

private:
    void setState(AuthState state);
    QCoro::Task<> _loadStoredUser();
    QCoro::Task<> _postLoginInit(QString username);
    QCoro::Task<> _handleTokenExpired();
    QCoro::Task<> logoutTail(Result<void> outcome);

    // The per-user scripts side of a sign-in and sign-out.
    QCoro::Task<> _setScriptUser(std::optional<QString> username);
    void _stopRunningScript();
    void _resetScriptLists();
    void _reloadScriptLists();
    void _stopTokenTimer();

    ProviderContainer& _container;
    std::shared_ptr<AuthRepository> _repository;
    std::shared_ptr<EventBus> _bus;
    LoginUseCase _login;
    RegisterUseCase _register;
    LogoutUseCase _logout;
    Listener<TokenExpiredEvent> _tokenExpiredListener;
    AuthState _state;
};

}  // namespace tarnwick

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

    // Signs in with the name and password as typed; remembers them as `credentials` asks.
    QCoro::Task<bool> login(Credentials credentials, DeviceDescription device);
    QCoro::Task<bool> autoLogin(DeviceDescription device);
    QCoro::Task<bool> registerUser(NewAccount account);
    // Returns once the service and the local stores are signed out; the return to the guest
    // state follows on its own.
    QCoro::Task<> logout();
    QCoro::Task<> refreshUserInfo();
    // The remembered sign-in, or nothing; never fails.
    QCoro::Task<std::optional<Credentials>> getSavedCredentials();
    void clearError();
    // Whether a failed registration still created the account (its sign-in failed after it).
    static bool isRegisteredWithoutSignIn(const QString& errorMessage);

    void onTokenExpired(const TokenExpiredEvent& event);

Q_SIGNALS:
    void stateChanged();
    // The sign-in of `username` could no longer be renewed; the state is guest now.
    void sessionExpired(const QString& username);

private:
    void setState(AuthState state);
    QCoro::Task<> _loadStoredUser();
    QCoro::Task<> _postLoginInit(UserModel user);
    // _postLoginInit, undoing the sign-in when the local store takes no writes.
    QCoro::Task<bool> _enterSession(UserModel user);
    QCoro::Task<> _handleTokenExpired();
    QCoro::Task<> logoutTail(Result<void> outcome);

    // Ends the session; what goes wrong in its followers is logged, never thrown.
    QCoro::Task<> _endSession();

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

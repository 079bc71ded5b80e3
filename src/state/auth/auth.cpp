/*
 * Keeps the sign-in state and moves it between guest, loading and authenticated. Sign-in,
 * registration and the stored-user restore all end in _enterSession, which switches the
 * container's session to the user and undoes the sign-in if that switch throws. Logout and token
 * expiry go the other way through _endSession. Each coroutine holds a QPointer to itself and a
 * copy of the repository pointer, so after an await it stops touching a destroyed object while the
 * repository stays usable. Watchers learn of state changes only through setState and its
 * stateChanged signal.
 */
#include "auth/auth.h"

#include <QPointer>

#include "app_logger.h"
#include "contact_masks.h"
#include "detached_task.h"
#include "infrastructure_providers.h"
#include "provider_container.h"
#include "repositories/auth_repository.h"
#include "session/session.h"

namespace tarnwick {

// Subscribes to token-expiry events for its whole life and starts restoring a stored user at once,
// without waiting for it; the destructor unsubscribes the same listener.
Auth::Auth(ProviderContainer& container)
    : _container(container),
      _repository(container.read(authRepositoryProvider)),
      _bus(container.read(eventBusProvider)),
      _login(_repository),
      _register(_repository),
      _logout(_repository) {
    _tokenExpiredListener =
        makeListener<TokenExpiredEvent>([this](const TokenExpiredEvent& e) { onTokenExpired(e); });
    _bus->on(_tokenExpiredListener);
    startDetached(_loadStoredUser(), QStringLiteral("恢复登录状态失败"));
}

Auth::~Auth() {
    _bus->off(_tokenExpiredListener);
}

// Emits nothing when the new state equals the current one, so repeating a state sends no extra
// stateChanged.
void Auth::setState(AuthState state) {
    if (state == _state) return;
    _state = std::move(state);
    Q_EMIT stateChanged();
}

QCoro::Task<> Auth::_loadStoredUser() {
    QPointer<Auth> self(this);
    const auto repository = _repository;  // kept alive across the await, whatever happens to this
    const auto stored = co_await repository->getStoredUser();
    // A destroyed notifier, a failed read or no stored user leaves the state as it was, which is
    // guest for a fresh object.
    if (!self || stored.isFailure() || !stored.value()) co_return;
    const UserModel user = *stored.value();
    setState({AuthStatus::authenticated, user, std::nullopt});
    co_await _enterSession(user);
}

QCoro::Task<bool> Auth::login(Credentials credentials, DeviceDescription device) {
    QPointer<Auth> self(this);
    const auto repository = _repository;  // kept alive across the awaits, whatever happens to this
    // The previous user is kept through loading and through a failure; only the status and the
    // message change.
    setState({AuthStatus::loading, _state.user, std::nullopt});
    const SignInRequest request{credentials.username, credentials.password, device};
    const auto result = co_await _login(request);
    // Logged before the destroyed-object check, so the outcome is recorded even when nobody is
    // left to show it; the account is masked in the log.
    AppLogger::event(QStringLiteral("登录") +
                     (result.isFailure() ? QStringLiteral("失败: ") + result.failure().message()
                                         : QStringLiteral("成功")) +
                     QStringLiteral(" (账号 ") + ContactMasks::maskAccount(credentials.username) +
                     QLatin1Char(')'));
    if (!self) co_return false;
    if (result.isFailure()) {
        setState({AuthStatus::guest, _state.user, result.failure().message()});
        co_return false;
    }
    // Credentials are saved only after a successful sign-in; if the object is gone afterwards, the
    // sign-in still counts as done and true is returned.
    co_await repository->saveCredentials(credentials);
    if (!self) co_return true;
    const UserModel user = result.value();
    setState({AuthStatus::authenticated, user, std::nullopt});
    co_return co_await _enterSession(user);
}

QCoro::Task<bool> Auth::autoLogin(DeviceDescription device) {
    QPointer<Auth> self(this);
    const auto repository = _repository;
    const std::optional<Credentials> saved = co_await repository->getSavedCredentials();
    // No remembered credentials means no attempt and false; otherwise the whole login path runs,
    // including saving the credentials again.
    if (!saved || !self) co_return false;
    const Credentials remembered = *saved;
    co_return co_await login(remembered, device);
}

// Follows login, except that nothing is saved for auto login.
QCoro::Task<bool> Auth::registerUser(NewAccount account) {
    QPointer<Auth> self(this);
    const auto repository = _repository;
    setState({AuthStatus::loading, _state.user, std::nullopt});
    const auto result = co_await _register(account);
    AppLogger::event(QStringLiteral("注册") +
                     (result.isFailure() ? QStringLiteral("失败: ") + result.failure().message()
                                         : QStringLiteral("成功")) +
                     QStringLiteral(" (账号 ") + ContactMasks::maskAccount(account.username) +
                     QLatin1Char(')'));
    if (!self) co_return false;
    if (result.isFailure()) {
        setState({AuthStatus::guest, _state.user, result.failure().message()});
        co_return false;
    }
    const UserModel user = result.value();
    setState({AuthStatus::authenticated, user, std::nullopt});
    co_return co_await _enterSession(user);
}

QCoro::Task<bool> Auth::_enterSession(UserModel user) {
    QPointer<Auth> self(this);
    const auto repository = _repository;
    // co_await may not appear inside a catch handler, so the exception is kept here and the
    // undoing runs after the try block.
    std::exception_ptr error;
    try {
        co_await _postLoginInit(user);
    } catch (...) {
        error = std::current_exception();
    }
    if (!error) co_return true;
    // The local store took no writes (a full disk, a folder without rights): a sign-in that
    // cannot be kept is undone, so nothing half signed in stays behind.
    AppLogger::error(QStringLiteral("登录后初始化失败"), describeException(error));
    if (!self) co_return false;
    // Order matters: the session followers are torn down first, then the service, tokens and
    // stored user are signed out, and the guest state with its message comes last.
    co_await _endSession();
    co_await repository->logout();  // the service, the tokens and the stored user
    if (!self) co_return false;
    setState({AuthStatus::guest, std::nullopt,
              QStringLiteral("无法保存登录信息，请检查磁盘空间和文件夹权限")});
    co_return false;
}

QCoro::Task<> Auth::_postLoginInit(UserModel user) {
    QPointer<Auth> self(this);
    // The token refresh timer and the user's local store follow first; then the catalog,
    // library and running state are made again for this user.
    Session session;
    session.user = std::move(user);
    co_await changeSession(_container, session);
    if (!self) co_return;
    // The fresh profile is fetched in the background; a failure there does not fail the sign-in.
    startDetached(refreshUserInfo(), QStringLiteral("[刷新用户信息] 获取失败: "));
}

QCoro::Task<> Auth::refreshUserInfo() {
    QPointer<Auth> self(this);
    const auto repository = _repository;
    const auto result = co_await repository->fetchCurrentUser();
    if (result.isFailure()) {
        AppLogger::error(QStringLiteral("[刷新用户信息] 获取失败: ") + result.failure().message());
        co_return;
    }
    // A reply that arrives after logout or expiry is dropped, so it cannot bring a signed-out user
    // back; status and message are kept and only the user is replaced.
    if (!self || _state.status != AuthStatus::authenticated) co_return;
    setState({_state.status, result.value(), _state.errorMessage});
}

QCoro::Task<> Auth::logout() {
    QPointer<Auth> self(this);
    // Session followers stop before the service logout, the reverse of the sign-in order.
    co_await _endSession();
    if (!self) co_return;
    const auto repository = _repository;  // the use case holds it too; kept past a dropped notifier
    const Result<void> outcome = co_await _logout();
    AppLogger::event(outcome.isSuccess()
                         ? QStringLiteral("已退出登录")
                         : QStringLiteral("退出登录: ") + outcome.failure().message());
    if (!self) co_return;
    // The tail runs detached, so logout returns before auto login is cleared and the state turns
    // guest.
    startDetached(logoutTail(outcome), QStringLiteral("退出登录失败"));
}

QCoro::Task<> Auth::logoutTail(Result<void> outcome) {
    QPointer<Auth> self(this);
    const auto repository = _repository;
    // Auto login is cleared only when the service logout succeeded; the state turns guest either
    // way.
    if (outcome.isSuccess()) co_await repository->clearAutoLogin();
    if (!self) co_return;
    setState({AuthStatus::guest, std::nullopt, std::nullopt});
}

void Auth::onTokenExpired(const TokenExpiredEvent& event) {
    AppLogger::event(QStringLiteral("登录已过期 (") + event.reason + QLatin1Char(')'));
    // Expiry events that arrive while guest or loading are logged but change nothing.
    if (_state.status == AuthStatus::authenticated)
        startDetached(_handleTokenExpired(), QStringLiteral("处理登录过期失败"));
}

QCoro::Task<> Auth::_handleTokenExpired() {
    QPointer<Auth> self(this);
    // The name is taken before the session ends and the state is cleared; it is empty when no user
    // was set.
    const QString username = _state.user ? _state.user->username : QString();
    co_await _endSession();
    if (!self) co_return;
    setState({AuthStatus::guest, std::nullopt, std::nullopt});
    Q_EMIT sessionExpired(username);
}

QCoro::Task<std::optional<Credentials>> Auth::getSavedCredentials() {
    const auto repository = _repository;
    co_return co_await repository->getSavedCredentials();
}

// A prefix match on the message text.
bool Auth::isRegisteredWithoutSignIn(const QString& errorMessage) {
    return errorMessage.startsWith(kRegisteredPleaseSignIn);
}

// Keeps the status and the user; only the message goes.
void Auth::clearError() {
    setState({_state.status, _state.user, std::nullopt});
}

QCoro::Task<> Auth::_endSession() {
    // Stops the running assistant and resets the catalog and library of the user leaving; then
    // the token refresh timer stops and the user's local store is let go.
    try {
        const Session nobody;
        // An empty Session tells every follower to drop the user who is leaving.
        co_await changeSession(_container, nobody);
    } catch (...) {
        // The sign-out goes on: what stays selected in memory belongs to no session any more.
        AppLogger::error(QStringLiteral("结束登录会话时出错"),
                         describeException(std::current_exception()));
    }
}

}  // namespace tarnwick

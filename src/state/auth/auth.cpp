#include "auth/auth.h"

#include <QPointer>

#include "app_logger.h"
#include "detached_task.h"
#include "infrastructure_providers.h"
#include "provider_container.h"
#include "repositories/script_repository.h"
#include "scripts/my_script.h"
#include "scripts/script_list.h"
#include "scripts/script_running.h"
#include "services/api_client.h"

namespace tarnwick {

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

void Auth::setState(AuthState state) {
    if (state == _state) return;
    _state = std::move(state);
    Q_EMIT stateChanged();
}

QCoro::Task<> Auth::_loadStoredUser() {
    QPointer<Auth> self(this);
    const auto repository = _repository;  // kept alive across the await, whatever happens to this
    const auto stored = co_await repository->getStoredUser();
    if (!self || stored.isFailure() || !stored.value()) co_return;
    const UserModel user = *stored.value();
    setState({AuthStatus::authenticated, user, std::nullopt});
    co_await _postLoginInit(user.username);
}

QCoro::Task<bool> Auth::login(QString username, QString password, bool autoLogin, QString deviceId,
                              QString deviceName, QString deviceType, bool rememberMe) {
    QPointer<Auth> self(this);
    const auto repository = _repository;  // kept alive across the awaits, whatever happens to this
    setState({AuthStatus::loading, _state.user, std::nullopt});
    const auto result = co_await _login(username, password, deviceId, deviceName, deviceType);
    if (!self) co_return false;
    if (result.isFailure()) {
        setState({AuthStatus::guest, _state.user, result.failure().message()});
        co_return false;
    }
    const Credentials remembered{username, password, rememberMe, autoLogin};
    co_await repository->saveCredentials(remembered);
    if (!self) co_return true;
    setState({AuthStatus::authenticated, result.value(), std::nullopt});
    co_await _postLoginInit(username);
    co_return true;
}

QCoro::Task<bool> Auth::autoLogin(QString deviceId, QString deviceName, QString deviceType) {
    QPointer<Auth> self(this);
    const auto repository = _repository;
    const auto saved = co_await repository->getSavedCredentials();
    if (!saved || !self) co_return false;
    co_return co_await login(saved->username, saved->password, saved->autoLogin, deviceId,
                             deviceName, deviceType, saved->rememberMe);
}

QCoro::Task<bool> Auth::registerUser(QString username, QString password) {
    QPointer<Auth> self(this);
    const auto repository = _repository;
    setState({AuthStatus::loading, _state.user, std::nullopt});
    const auto result = co_await _register(username, password);
    if (!self) co_return false;
    if (result.isFailure()) {
        setState({AuthStatus::guest, _state.user, result.failure().message()});
        co_return false;
    }
    setState({AuthStatus::authenticated, result.value(), std::nullopt});
    const QString signedIn = result.value().username;
    co_await _postLoginInit(signedIn);
    co_return true;
}

QCoro::Task<> Auth::_postLoginInit(QString username) {
    QPointer<Auth> self(this);
    try {
        _container.read(apiClientProvider)->startTokenRefreshTimer();
    } catch (...) {
        // Without a client there is nothing to renew.
    }
    co_await _setScriptUser(username);
    if (!self) co_return;
    _reloadScriptLists();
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
    if (!self || _state.status != AuthStatus::authenticated) co_return;
    setState({_state.status, result.value(), _state.errorMessage});
}

QCoro::Task<> Auth::logout() {
    _stopTokenTimer();
    _stopRunningScript();
    _resetScriptLists();
    const auto repository = _repository;
    const Result<void> outcome = co_await _logout();
    startDetached(logoutTail(outcome), QStringLiteral("退出登录失败"));
}

QCoro::Task<> Auth::logoutTail(Result<void> outcome) {
    QPointer<Auth> self(this);
    const auto repository = _repository;
    if (outcome.isSuccess()) co_await repository->clearAutoLogin();
    if (!self) co_return;
    co_await _setScriptUser(std::nullopt);
    if (!self) co_return;
    setState({AuthStatus::guest, std::nullopt, std::nullopt});
}

void Auth::onTokenExpired(const TokenExpiredEvent&) {
    if (_state.status == AuthStatus::authenticated)
        startDetached(_handleTokenExpired(), QStringLiteral("处理登录过期失败"));
}

QCoro::Task<> Auth::_handleTokenExpired() {
    QPointer<Auth> self(this);
    _stopTokenTimer();
    _stopRunningScript();
    _resetScriptLists();
    co_await _setScriptUser(std::nullopt);
    if (!self) co_return;
    setState({AuthStatus::guest, std::nullopt, std::nullopt});
}

void Auth::clearError() {
    setState({_state.status, _state.user, std::nullopt});
}

void Auth::_stopTokenTimer() {
    try {
        _container.read(apiClientProvider)->stopTokenRefreshTimer();
    } catch (...) {
        // Without a client no timer runs.
    }
}

QCoro::Task<> Auth::_setScriptUser(std::optional<QString> username) {
    std::shared_ptr<ScriptRepository> scripts;
    try {
        scripts = _container.read(scriptRepositoryProvider);
    } catch (const ProviderError&) {
        co_return;  // no Scripts side in this container
    }
    co_await scripts->setCurrentUser(username);
}
void Auth::_stopRunningScript() {
    if (_container.exists(scriptRunningProvider))
        _container.read(scriptRunningProvider)->stopScript();
}

void Auth::_resetScriptLists() {
    if (_container.exists(scriptListProvider)) _container.read(scriptListProvider)->resetState();
    if (_container.exists(myScriptProvider)) _container.read(myScriptProvider)->resetState();
}

void Auth::_reloadScriptLists() {
    _container.invalidate(scriptListProvider);
    _container.invalidate(myScriptProvider);
}

}  // namespace tarnwick

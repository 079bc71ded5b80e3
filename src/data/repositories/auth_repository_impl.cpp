/*
 * Carries out the account operations over the API service, the token manager, the preferences and
 * a credential store, turning exceptions from storage and token calls into Result failures.
 * Sign-in runs through signInWith, which saves the tokens first and then writes the user as
 * compact JSON to the user preference; registerUser reuses it to sign the new account in.
 * getStoredUser reads that preference first and asks the service only when it is empty and a valid
 * token is held, and logout clears the tokens before the stored user.
 */
#include "repositories/auth_repository_impl.h"

#include <QJsonDocument>

#include "app_logger.h"
#include "device_utils.h"
#include "platform/preferences.h"
#include "preference_keys.h"
#include "services/auth_api_service.h"
#include "services/token_manager.h"

namespace tarnwick {

// _credentials is built from *_preferences, which relies on _preferences being declared before
// _credentials, since members initialise in declaration order.
AuthRepositoryImpl::AuthRepositoryImpl(std::shared_ptr<AuthApiService> api,
                                       std::shared_ptr<Preferences> preferences,
                                       std::shared_ptr<SecureDataService> secure,
                                       std::shared_ptr<TokenManager> tokens)
    : _api(std::move(api)),
      _preferences(std::move(preferences)),
      _tokens(std::move(tokens)),
      _credentials(std::move(secure), *_preferences) {}

// Copies member by member in UserModel's declaration order; adding or reordering members there
// must be matched here.
UserModel AuthRepositoryImpl::_convertToUserModel(const LoginUser& u) {
    return UserModel{u.id,    u.username, u.email, u.phone, u.emailVerified, u.phoneVerified,
                     u.avatar};
}

// Any exception from serialising or writing becomes a CacheFailure; the callers in this file go on
// without checking it.
Result<void> AuthRepositoryImpl::_saveUserToLocal(const UserModel& user) {
    try {
        const QByteArray json = QJsonDocument(record::toJson(user)).toJson(QJsonDocument::Compact);
        PreferenceKeys::user.write(*_preferences, QString::fromUtf8(json));
        return Result<void>::success();
    } catch (...) {
        return Result<void>::failure(CacheFailure(QStringLiteral("保存用户信息失败: ") +
                                                  describeException(std::current_exception())));
    }
}

QCoro::Task<Result<UserModel>> AuthRepositoryImpl::signInWith(SignInRequest request) {
    const auto answer = co_await _api->login(request);
    if (answer.isFailure()) co_return Result<UserModel>::failure(answer.failure());
    const LoginResponseData& data = answer.value();
    // The exception is only stored inside the handler and acted on after the try, as in several
    // coroutines below.
    std::exception_ptr error;
    try {
        co_await _tokens->saveTokens(data.accessToken, data.expiresAt, data.refreshToken);
    } catch (...) {
        error = std::current_exception();
    }
    // A token that cannot be saved fails the sign-in even though the service accepted it, and no
    // user is stored.
    if (error)
        co_return Result<UserModel>::failure(
            CacheFailure(QStringLiteral("保存登录状态失败: ") + describeException(error)));
    const UserModel user = _convertToUserModel(data.user);
    _saveUserToLocal(user);  // a failure here does not fail the sign-in
    co_return Result<UserModel>::success(user);
}

QCoro::Task<Result<UserModel>> AuthRepositoryImpl::login(SignInRequest request) {
    // Checked before any network call, so an empty username or password never reaches the service.
    if (request.username.isEmpty() || request.password.isEmpty())
        co_return Result<UserModel>::failure(
            ValidationFailure(QStringLiteral("用户名和密码不能为空")));
    co_return co_await signInWith(request);
}

QCoro::Task<Result<UserModel>> AuthRepositoryImpl::registerUser(NewAccount account) {
    if (account.username.isEmpty() || account.password.isEmpty())
        co_return Result<UserModel>::failure(
            ValidationFailure(QStringLiteral("用户名和密码不能为空")));
    const auto created = co_await _api->registerUser(account);
    if (created.isFailure()) co_return Result<UserModel>::failure(created.failure());
    // The device id is fetched only once the account exists.
    const QString deviceId = co_await DeviceUtils::getDeviceId();
    // The new account signs in with the same credentials, as a pc device named Windows电脑.
    const SignInRequest signIn{account.username,
                               account.password,
                               {deviceId, QStringLiteral("Windows电脑"), QStringLiteral("pc")}};
    const auto signedIn = co_await signInWith(signIn);
    if (signedIn.isSuccess()) co_return signedIn;
    // The account exists all the same: say so, with why the sign-in did not follow.
    const Failure& why = signedIn.failure();
    // Keeps the sign-in failure's kind but wraps its message, so a message X becomes 注册成功，请登录（X）.
    co_return Result<UserModel>::failure(Failure(
        why.kind(),
        kRegisteredPleaseSignIn + QStringLiteral("（") + why.message() + QStringLiteral("）")));
}

QCoro::Task<Result<void>> AuthRepositoryImpl::logout() {
    co_await _api->logout();  // the outcome does not matter: signing out works offline too
    std::exception_ptr error;
    try {
        co_await _tokens->clearTokens();
    } catch (...) {
        error = std::current_exception();
    }
    // A failure to clear the tokens is only logged; the stored user is still removed, and that
    // result is returned.
    if (error) AppLogger::error(QStringLiteral("清除登录状态失败"), describeException(error));
    co_return co_await clearUser();
}

QCoro::Task<Result<void>> AuthRepositoryImpl::clearUser() {
    try {
        PreferenceKeys::user.remove(*_preferences);
        co_return Result<void>::success();
    } catch (...) {
        co_return Result<void>::failure(CacheFailure(QStringLiteral("清除用户信息失败: ") +
                                                     describeException(std::current_exception())));
    }
}

QCoro::Task<Result<std::optional<UserModel>>> AuthRepositoryImpl::getStoredUser() {
    using R = Result<std::optional<UserModel>>;
    std::exception_ptr error;
    try {
        // An empty string means no user has been saved locally.
        const QString stored = PreferenceKeys::user.read(*_preferences);
        if (!stored.isEmpty()) {
            QJsonParseError pe;
            const QJsonDocument doc = QJsonDocument::fromJson(stored.toUtf8(), &pe);
            // Unparseable or non-object JSON throws and ends as a CacheFailure, not as an empty
            // result.
            if (pe.error != QJsonParseError::NoError || !doc.isObject())
                throw JsonFormatError(QStringLiteral("保存的用户不是 JSON 对象"));
            co_return R::success(record::fromJson<UserModel>(doc.object()));
        }
        if (co_await _tokens->hasValidToken()) {
            const auto answer = co_await _api->getCurrentUser();
            // A failed service call is not an error here: it reads as no user.
            if (answer.isFailure()) co_return R::success(std::nullopt);
            const UserModel user = _convertToUserModel(answer.value());
            // Stores the fetched user, so the next call finds it locally.
            _saveUserToLocal(user);
            co_return R::success(user);
        }
        co_return R::success(std::nullopt);
    } catch (...) {
        error = std::current_exception();
    }
    co_return R::failure(
        CacheFailure(QStringLiteral("读取用户信息失败: ") + describeException(error)));
}

QCoro::Task<Result<UserModel>> AuthRepositoryImpl::fetchCurrentUser() {
    std::exception_ptr error;
    try {
        // Without a valid token no request is made and an AuthFailure is returned.
        if (!co_await _tokens->hasValidToken())
            co_return Result<UserModel>::failure(
                AuthFailure(QStringLiteral("未登录或 Token 已过期")));
        const auto answer = co_await _api->getCurrentUser();
        if (answer.isFailure()) co_return Result<UserModel>::failure(answer.failure());
        const UserModel user = _convertToUserModel(answer.value());
        _saveUserToLocal(user);
        co_return Result<UserModel>::success(user);
    } catch (...) {
        error = std::current_exception();
    }
    // Any exception, including one from the token check, is reported as a NetworkFailure.
    co_return Result<UserModel>::failure(
        NetworkFailure(QStringLiteral("获取用户信息失败: ") + describeException(error)));
}

QCoro::Task<Result<void>> AuthRepositoryImpl::saveCredentials(Credentials c) {
    std::exception_ptr error;
    try {
        co_await _credentials.saveCredentials(c.username, c.password, c.rememberMe, c.autoLogin);
        co_return Result<void>::success();
    } catch (...) {
        error = std::current_exception();
    }
    co_return Result<void>::failure(
        CacheFailure(QStringLiteral("保存凭据失败: ") + describeException(error)));
}

QCoro::Task<std::optional<Credentials>> AuthRepositoryImpl::getSavedCredentials() {
    try {
        // Nothing is read when the store reports the credentials as invalid.
        if (!co_await _credentials.areCredentialsValid()) co_return std::nullopt;
        const auto username = co_await _credentials.getSavedUsername();
        const auto password = co_await _credentials.getSavedPassword();
        // Both halves are needed; a saved username without a password gives nullopt.
        if (!username || !password) co_return std::nullopt;
        co_return Credentials{*username, *password, _credentials.isRememberMeEnabled(),
                              _credentials.isAutoLoginEnabled()};
    } catch (...) {
        // Errors are swallowed: the caller only learns that no credentials are available.
        co_return std::nullopt;
    }
}

QCoro::Task<Result<void>> AuthRepositoryImpl::clearAutoLogin() {
    std::exception_ptr error;
    try {
        co_await _credentials.clearAutoLogin();
        co_return Result<void>::success();
    } catch (...) {
        error = std::current_exception();
    }
    co_return Result<void>::failure(
        CacheFailure(QStringLiteral("清除自动登录标志失败: ") + describeException(error)));
}

// Both reset calls pass on the service's Result unchanged, without the empty-field checks that
// login makes.
QCoro::Task<Result<void>> AuthRepositoryImpl::sendResetCode(ResetCodeRequest request) {
    co_return co_await _api->sendResetCode(request);
}

QCoro::Task<Result<void>> AuthRepositoryImpl::resetPassword(PasswordReset reset) {
    co_return co_await _api->resetPassword(reset);
}

}  // namespace tarnwick

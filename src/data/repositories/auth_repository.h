#pragma once

#include <QCoroTask>
#include <optional>

#include "models/account_requests.h"
#include "models/credentials.h"
#include "models/user_model.h"
#include "result.h"

namespace tarnwick {

// How the failure of a registration begins when the account was created but the sign-in
// right after it failed: the user is to sign in on the login page.
inline const QString kRegisteredPleaseSignIn = QStringLiteral("注册成功，请登录");

// Accounts as the rest of the client sees them: service calls, tokens, remembered credentials
// and the locally stored user. No operation throws.
class AuthRepository {
public:
    virtual ~AuthRepository() = default;
    virtual QCoro::Task<Result<UserModel>> login(SignInRequest request) = 0;
    virtual QCoro::Task<Result<UserModel>> registerUser(NewAccount account) = 0;
    virtual QCoro::Task<Result<void>> logout() = 0;
    virtual QCoro::Task<Result<void>> clearUser() = 0;
    virtual QCoro::Task<Result<std::optional<UserModel>>> getStoredUser() = 0;
    virtual QCoro::Task<Result<UserModel>> fetchCurrentUser() = 0;
    virtual QCoro::Task<Result<void>> saveCredentials(Credentials credentials) = 0;
    virtual QCoro::Task<std::optional<Credentials>> getSavedCredentials() = 0;
    virtual QCoro::Task<Result<void>> clearAutoLogin() = 0;
    virtual QCoro::Task<Result<void>> sendResetCode(ResetCodeRequest request) = 0;
    virtual QCoro::Task<Result<void>> resetPassword(PasswordReset reset) = 0;
};

}  // namespace tarnwick

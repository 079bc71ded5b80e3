#pragma once

#include <memory>

#include "repositories/auth_repository.h"
#include "services/credential_manager.h"

namespace tarnwick {

class AuthApiService;
class Preferences;
class SecureDataService;
class TokenManager;
struct LoginUser;

class AuthRepositoryImpl final : public AuthRepository {
public:
    AuthRepositoryImpl(std::shared_ptr<AuthApiService> api,
                       std::shared_ptr<Preferences> preferences,
                       std::shared_ptr<SecureDataService> secure,
                       std::shared_ptr<TokenManager> tokens);

    QCoro::Task<Result<UserModel>> login(SignInRequest request) override;
    QCoro::Task<Result<UserModel>> registerUser(NewAccount account) override;
    QCoro::Task<Result<void>> logout() override;
    QCoro::Task<Result<void>> clearUser() override;
    QCoro::Task<Result<std::optional<UserModel>>> getStoredUser() override;
    QCoro::Task<Result<UserModel>> fetchCurrentUser() override;
    QCoro::Task<Result<void>> saveCredentials(Credentials credentials) override;
    QCoro::Task<std::optional<Credentials>> getSavedCredentials() override;
    QCoro::Task<Result<void>> clearAutoLogin() override;
    QCoro::Task<Result<void>> sendResetCode(ResetCodeRequest request) override;
    QCoro::Task<Result<void>> resetPassword(PasswordReset reset) override;

    static UserModel _convertToUserModel(const LoginUser& user);
    Result<void> _saveUserToLocal(const UserModel& user);

private:
    QCoro::Task<Result<UserModel>> signInWith(SignInRequest request);

    std::shared_ptr<AuthApiService> _api;
    std::shared_ptr<Preferences> _preferences;
    std::shared_ptr<TokenManager> _tokens;
    CredentialManager _credentials;
};

}  // namespace tarnwick

#pragma once

#include <QCoroTask>
#include <memory>

#include "repositories/auth_repository.h"

namespace tarnwick {

// Signs in after the local checks: a user name, then a password, must be given.
class LoginUseCase {
public:
    explicit LoginUseCase(std::shared_ptr<AuthRepository> repository)
        : _repository(std::move(repository)) {}
    QCoro::Task<Result<UserModel>> operator()(SignInRequest request);

private:
    std::shared_ptr<AuthRepository> _repository;
};

// Registers after the registration input rules.
class RegisterUseCase {
public:
    explicit RegisterUseCase(std::shared_ptr<AuthRepository> repository)
        : _repository(std::move(repository)) {}
    QCoro::Task<Result<UserModel>> operator()(NewAccount account);

private:
    std::shared_ptr<AuthRepository> _repository;
};

class LogoutUseCase {
public:
    explicit LogoutUseCase(std::shared_ptr<AuthRepository> repository)
        : _repository(std::move(repository)) {}
    QCoro::Task<Result<void>> operator()();

private:
    std::shared_ptr<AuthRepository> _repository;
};

}  // namespace tarnwick

#include "auth_use_cases.h"

#include "validators.h"

namespace tarnwick {

QCoro::Task<Result<UserModel>> LoginUseCase::operator()(QString username, QString password,
                                                        QString deviceId, QString deviceName,
                                                        QString deviceType) {
    if (username.isEmpty())
        co_return Result<UserModel>::failure(ValidationFailure(QStringLiteral("请输入用户名")));
    if (password.isEmpty())
        co_return Result<UserModel>::failure(ValidationFailure(QStringLiteral("请输入密码")));
    co_return co_await _repository->login(username, password, deviceId, deviceName, deviceType);
}

QCoro::Task<Result<UserModel>> RegisterUseCase::operator()(QString username, QString password) {
    for (const ValidationResult& check :
         {Validators::validateUsername(username), Validators::validatePassword(password)})
        if (auto failure = check.toFailure()) co_return Result<UserModel>::failure(*failure);
    co_return co_await _repository->registerUser(username, password);
}

QCoro::Task<Result<void>> LogoutUseCase::operator()() {
    co_return co_await _repository->logout();
}

}  // namespace tarnwick

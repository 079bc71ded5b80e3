/*
 * Runs the local input checks before the auth repository is reached. A failed check returns a
 * ValidationFailure and the repository is never called. Logout has no checks and passes straight
 * through.
 */
#include "auth_use_cases.h"

#include "validators.h"

namespace tarnwick {

QCoro::Task<Result<UserModel>> LoginUseCase::operator()(SignInRequest request) {
    // The user name is checked before the password, so an empty form reports only the missing user
    // name.
    if (request.username.isEmpty())
        co_return Result<UserModel>::failure(ValidationFailure(QStringLiteral("请输入用户名")));
    if (request.password.isEmpty())
        co_return Result<UserModel>::failure(ValidationFailure(QStringLiteral("请输入密码")));
    co_return co_await _repository->login(request);
}

QCoro::Task<Result<UserModel>> RegisterUseCase::operator()(NewAccount account) {
    // Both validators run when the list is built. The loop returns the first failure, so a
    // username fault hides a password fault.
    for (const ValidationResult& check : {Validators::validateUsername(account.username),
                                          Validators::validatePassword(account.password)})
        if (auto failure = check.toFailure()) co_return Result<UserModel>::failure(*failure);
    co_return co_await _repository->registerUser(account);
}

QCoro::Task<Result<void>> LogoutUseCase::operator()() {
    co_return co_await _repository->logout();
}

}  // namespace tarnwick

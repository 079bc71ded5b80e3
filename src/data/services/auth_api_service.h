#pragma once

#include <QString>
#include <memory>

#include "failure.h"
#include "models/account_requests.h"
#include "models/auth_models.h"
#include "services/base_api_service.h"

namespace tarnwick {

// The authentication calls of the service. Passwords are passed as typed and sent as their
// MD5 digest.
class AuthApiService : public BaseApiService {
public:
    using BaseApiService::BaseApiService;

    QCoro::Task<Result<LoginResponseData>> login(SignInRequest request);
    QCoro::Task<Result<RegisterResponseData>> registerUser(NewAccount account);
    QCoro::Task<Result<void>> logout();
    QCoro::Task<Result<LoginUser>> getCurrentUser();
    QCoro::Task<Result<void>> sendResetCode(ResetCodeRequest request);
    QCoro::Task<Result<void>> resetPassword(PasswordReset reset);

    // The envelope's message when it has one, else the fixed text; the kind by code.
    static Failure convertToFailure(qint64 code, const QString& message);
};

}  // namespace tarnwick

#pragma once

#include <QString>
#include <memory>

#include "failure.h"
#include "models/account_requests.h"
#include "models/script_models.h"
#include "services/base_api_service.h"

namespace tarnwick {

// The user calls of the service: verification codes, contact binding and the personal library.
class UserApiService : public BaseApiService {
public:
    using BaseApiService::BaseApiService;

    QCoro::Task<Result<void>> sendPhoneCode(CaptchaAnswer captcha, QString phone);
    QCoro::Task<Result<void>> sendEmailCode(CaptchaAnswer captcha, QString email);
    QCoro::Task<Result<void>> bindPhone(QString phone, QString code);
    QCoro::Task<Result<void>> bindEmail(QString email, QString code);
    QCoro::Task<Result<void>> unbindEmail(QString password);

    // The personal library.
    QCoro::Task<Result<void>> addToMyAssistants(QString assistantId, QString userId);
    QCoro::Task<Result<UserAssistantListResponse>> getMyAssistants(int page);
    QCoro::Task<Result<void>> removeFromMyAssistants(QString assistantId);

    // Mostly fixed texts; the envelope's message is used only for 9001–9003 and 429xx.
    static Failure convertToFailure(qint64 code, const QString& message);
    // Sending a verification code: a refusal the table has no words of its own for (a request
    // format code 1001-1003, or a code in no table) shows the service's own message, which says
    // what it refused, instead of the bare "参数错误 (1001)"; every other code as the table says.
    static Failure convertSendCodeFailure(qint64 code, const QString& message);

private:
    QCoro::Task<Result<void>> post(QString path, QJsonObject body, QString prefix,
                                   CodeMapper mapCode = &UserApiService::convertToFailure);
};

}  // namespace tarnwick

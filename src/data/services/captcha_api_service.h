#pragma once

#include "models/auth_models.h"
#include "services/base_api_service.h"

namespace tarnwick {

// The image captcha call of the service.
class CaptchaApiService : public BaseApiService {
public:
    using BaseApiService::BaseApiService;

    QCoro::Task<Result<CaptchaData>> getCaptcha();

    // Strips the "data:image/...;base64," prefix (twice where the service sent it twice).
    static QString cleanImage(const QString& image);
};

}  // namespace tarnwick

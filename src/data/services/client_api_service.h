#pragma once

#include "models/client_version.h"
#include "models/system_config.h"
#include "services/base_api_service.h"

namespace tarnwick {

// The client calls of the service: system configuration (and the update check).
class ClientApiService : public BaseApiService {
public:
    using BaseApiService::BaseApiService;

    QCoro::Task<Result<SystemConfigResponse>> getSystemConfig();
    QCoro::Task<Result<ClientVersionCheckResponse>> checkVersion(QString version,
                                                                 qint64 versionCode);
};

}  // namespace tarnwick

#include "services/client_api_service.h"

#include "constants/api_constants.h"

namespace tarnwick {

QCoro::Task<Result<SystemConfigResponse>> ClientApiService::getSystemConfig() {
    // Built before the co_await: GCC 12 cannot keep QStringLiteral temporaries across it.
    HttpRequest r = request("GET", ApiConstants::systemConfig, std::nullopt,
                            {qMakePair(QStringLiteral("category"), QStringLiteral("system"))});
    const QString prefix = QStringLiteral("获取系统配置失败: ");
    co_return co_await call<SystemConfigResponse>(
        std::move(r), prefix, &convertCommonErrorCode, [](const ApiResponse& r) {
            return record::fromJson<SystemConfigResponse>(requireData(r));
        });
}

}  // namespace tarnwick

/*
 * Requests the system configuration and the client update check, each through BaseApiService::call
 * with the common code mapping.
 */
#include "services/client_api_service.h"

#include "constants/api_constants.h"

namespace tarnwick {

QCoro::Task<Result<SystemConfigResponse>> ClientApiService::getSystemConfig() {
    // Built before the co_await: GCC 12 cannot keep QStringLiteral temporaries across it.
    HttpRequest r = request("GET", ApiConstants::systemConfig, std::nullopt,
                            {qMakePair(QStringLiteral("category"), QStringLiteral("system"))});
    // The prefix appears only on parse and unexpected errors. Transport errors and service codes
    // get their own texts without it.
    const QString prefix = QStringLiteral("获取系统配置失败: ");
    co_return co_await call<SystemConfigResponse>(
        std::move(r), prefix, &convertCommonErrorCode, [](const ApiResponse& response) {
            return record::fromJson<SystemConfigResponse>(requireData(response));
        });
}

QCoro::Task<Result<ClientVersionCheckResponse>> ClientApiService::checkVersion(QString version,
                                                                               qint64 versionCode) {
    // The platform is always sent as windows. The version text goes out as given and the version
    // code in decimal.
    HttpRequest r =
        request("GET", ApiConstants::checkUpdate, std::nullopt,
                {qMakePair(QStringLiteral("platform"), QStringLiteral("windows")),
                 qMakePair(QStringLiteral("version"), version),
                 qMakePair(QStringLiteral("version_code"), QString::number(versionCode))});
    const QString prefix = QStringLiteral("检查版本失败: ");
    co_return co_await call<ClientVersionCheckResponse>(
        std::move(r), prefix, &convertCommonErrorCode, [](const ApiResponse& a) {
            return record::fromJson<ClientVersionCheckResponse>(requireData(a));
        });
}

}  // namespace tarnwick

/*
 * Runs the list method passed as a repository member pointer and folds its three possible ends
 * (something thrown, a failure result, a list) into a ScriptLoadOutcome.
 */
#include "scripts/script_load.h"

#include "app_logger.h"
#include "infrastructure_providers.h"

namespace tarnwick {

QCoro::Task<ScriptLoadOutcome> loadScripts(ProviderContainer& container, ScriptListCall call) {
    std::optional<Result<QList<ScriptModel>>> result;
    QString error;
    try {
        const auto repository = container.read(scriptRepositoryProvider);
        // Reading the repository is inside the try too, so a repository that cannot be made also
        // ends in the network message.
        result = co_await (repository.get()->*call)();
    } catch (...) {
        error = describeException(std::current_exception());
    }
    if (!result) {
        AppLogger::error(QStringLiteral("loadData: 异常 - ") + error);
        co_return ScriptLoadOutcome{std::nullopt, QStringLiteral("网络连接失败，请检查网络后重试")};
    }
    if (result->isFailure()) {
        AppLogger::error(QStringLiteral("loadData: 加载失败 - ") + result->failure().message());
        co_return ScriptLoadOutcome{std::nullopt, result->failure().message()};
    }
    co_return ScriptLoadOutcome{result->value(), std::nullopt};
}

}  // namespace tarnwick

/*
 * Fetches the server's key/value configuration on construction and keeps it for the container's
 * life, since the provider is KeepAlive. The _fetching flag stays set for the whole request and is
 * cleared by a scope guard, so refetchIfEmpty cannot start a second request while one is running.
 */
#include "config/system_config_notifier.h"

#include <QPointer>
#include <QScopeGuard>

#include "app_logger.h"
#include "detached_task.h"
#include "infrastructure_providers.h"
#include "qobject_pointer.h"
#include "services/client_api_service.h"

namespace tarnwick {

SystemConfig::SystemConfig(ProviderContainer& container) : _container(container) {
    startDetached(fetch(), QStringLiteral("获取系统配置异常: "));
}

void SystemConfig::refetchIfEmpty() {
    if (_state.isEmpty() && !_fetching)
        startDetached(fetch(), QStringLiteral("获取系统配置异常: "));
}

QCoro::Task<> SystemConfig::fetch() {
    QPointer<SystemConfig> self(this);
    _fetching = true;
    // Cleared on every way out, while the notifier lives.
    const auto done = qScopeGuard([self] {
        if (self) self->_fetching = false;
    });
    QString failure;
    try {
        ClientApiService service(_container.read(apiClientProvider));
        const auto result = co_await service.getSystemConfig();
        if (!self) co_return;
        if (result.isFailure()) {
            AppLogger::error(QStringLiteral("获取系统配置失败: ") + result.failure().message());
            co_return;
        }
        QMap<QString, QString> map;
        for (const SystemConfigItem& item : result.value().configs)
            map.insert(item.configKey, item.configValue);
        _state = map;
        Q_EMIT stateChanged();
        co_return;
    } catch (...) {
        failure = describeException(std::current_exception());
    }
    // Reached only from the catch; a failed result or a destroyed object returns earlier and
    // leaves the previous map in place.
    AppLogger::error(QStringLiteral("获取系统配置异常: ") + failure);
}

const Provider<SystemConfig> systemConfigProvider(
    QStringLiteral("systemConfigProvider"),
    [](ProviderContainer& c) { return makeQObjectShared<SystemConfig>(c); },
    ProviderLifetime::KeepAlive);

}  // namespace tarnwick

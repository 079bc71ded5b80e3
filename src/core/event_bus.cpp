/*
 * Runs each listener call inside a catch-all, so a listener that throws is logged and the
 * remaining listeners still run.
 */
#include "event_bus.h"

#include <exception>

#include "app_logger.h"

namespace tarnwick {

void EventBus::deliver(const std::function<void()>& call) {
    try {
        call();
    } catch (...) {
        const QString text = describeException(std::current_exception());
        AppLogger::error(QStringLiteral("EventBus 监听器错误: ") + text);
    }
}

}  // namespace tarnwick

/*
 * Holds a single process-wide NavigatorService and a single shared NavigatorKey, both created
 * lazily on first call. The service takes its key once through setNavigatorKey and answers
 * currentContext through it.
 */
#include "shell/navigator_service.h"

#include <stdexcept>

namespace tarnwick {

NavigatorService& NavigatorService::instance() {
    static NavigatorService service;
    return service;
}

std::shared_ptr<NavigatorKey> NavigatorService::navigatorKey() {
    // Created on the first call; every later call returns the same key.
    static const auto key = std::make_shared<NavigatorKey>();
    return key;
}

void NavigatorService::setNavigatorKey(std::shared_ptr<NavigatorKey> key) {
    // A null key leaves the service unset, so it can still be set afterwards.
    if (_navigatorKey) throw std::logic_error("NavigatorService._navigatorKey is already set");
    _navigatorKey = std::move(key);
}

QObject* NavigatorService::currentContext() const {
    return _navigatorKey ? _navigatorKey->context() : nullptr;
}

}  // namespace tarnwick

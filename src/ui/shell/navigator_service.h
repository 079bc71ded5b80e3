#pragma once

#include <QObject>
#include <QPointer>
#include <memory>

namespace tarnwick {

// The one global handle of the root navigator. The navigator registers itself while it is
// mounted; `context` is nothing before that and after it is gone.
class NavigatorKey {
public:
    void attach(QObject* navigator) { _navigator = navigator; }
    QObject* context() const { return _navigator.data(); }

private:
    QPointer<QObject> _navigator;
};

// Process-wide holder of the navigator key, written exactly once.
class NavigatorService {
public:
    static NavigatorService& instance();
    static std::shared_ptr<NavigatorKey> navigatorKey();

    // Throws std::logic_error on a second write.
    void setNavigatorKey(std::shared_ptr<NavigatorKey> key);
    bool hasNavigatorKey() const { return _navigatorKey != nullptr; }

    // The mounted navigator, or nullptr.
    QObject* currentContext() const;

private:
    NavigatorService() = default;
    std::shared_ptr<NavigatorKey> _navigatorKey;
};

}  // namespace tarnwick

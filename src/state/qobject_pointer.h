#pragma once

#include <QObject>
#include <memory>

namespace tarnwick {

// A shared QObject that is deleted with deleteLater, so a coroutine still inside one of its
// operations is never cut off in the middle of a step.
template <class T, class... Args>
std::shared_ptr<T> makeQObjectShared(Args&&... args) {
    return std::shared_ptr<T>(new T(std::forward<Args>(args)...), [](T* o) { o->deleteLater(); });
}

}  // namespace tarnwick

#pragma once

#include <QtGlobal>
#include <functional>
#include <map>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "app_event.h"

namespace tarnwick {

// A listener is a shared function object; two listeners are the same when they are the same
// object, so one listener can be added twice and removed again with `off`.
template <class T>
using Listener = std::shared_ptr<const std::function<void(const T&)>>;

template <class T, class F>
Listener<T> makeListener(F&& f) {
    return std::make_shared<const std::function<void(const T&)>>(std::forward<F>(f));
}

// Typed publish/subscribe hub. Delivery goes by the type the caller names, not the dynamic
// type of the event: emit<TokenExpiredEvent> reaches only on<TokenExpiredEvent> listeners.
class EventBus {
public:
    template <class T>
    void on(Listener<T> listener) {
        _listeners[std::type_index(typeid(T))].push_back(std::move(listener));
    }

    template <class T>
    void off(const Listener<T>& listener) {
        auto it = _listeners.find(std::type_index(typeid(T)));
        if (it == _listeners.end()) return;
        auto& list = it->second;
        for (auto e = list.begin(); e != list.end(); ++e) {
            if (e->get() == listener.get()) {
                list.erase(e);
                return;
            }
        }
    }

    // The type is the caller's: emit(x) without a type argument is emit<AppEvent>(x).
    template <class T = AppEvent>
    void emit(const std::type_identity_t<T>& event) {
        auto it = _listeners.find(std::type_index(typeid(T)));
        if (it == _listeners.end()) return;
        // A copy, so a listener that subscribes or unsubscribes cannot invalidate the walk.
        const std::vector<std::shared_ptr<const void>> snapshot = it->second;
        for (const auto& entry : snapshot) {
            deliver(
                [&] { (*static_cast<const std::function<void(const T&)>*>(entry.get()))(event); });
        }
    }

    template <class T>
    std::size_t listenerCount() const {
        auto it = _listeners.find(std::type_index(typeid(T)));
        return it == _listeners.end() ? 0 : it->second.size();
    }

private:
    // Runs one listener; what it throws is logged and goes no further.
    static void deliver(const std::function<void()>& call);

    std::map<std::type_index, std::vector<std::shared_ptr<const void>>> _listeners;
};

}  // namespace tarnwick

#pragma once

#include <QObject>
#include <memory>
#include <tuple>
#include <utility>

#include "provider_container.h"

namespace tarnwick {

// One provider's object, kept observed while this member lives: an owner reads it once on
// construction and lets go of it when it is destroyed. The overload with a receiver also
// connects a signal of the object to `onChange` in the receiver's context, so the call ends
// with the receiver.
template <class T>
class Watched {
public:
    Watched() = default;
    Watched(ProviderContainer& container, const Provider<T>& provider) {
        std::tie(_value, _subscription) = container.watch(provider);
    }
    template <class Signal, class Slot>
    Watched(ProviderContainer& container, const Provider<T>& provider, const QObject* receiver,
            Signal signal, Slot&& onChange)
        : Watched(container, provider) {
        QObject::connect(_value.get(), signal, receiver, std::forward<Slot>(onChange));
    }

    T* get() const { return _value.get(); }
    T* operator->() const { return _value.get(); }
    T& operator*() const { return *_value; }
    explicit operator bool() const { return _value != nullptr; }
    // For work that must keep the object after the owner has gone (a coroutine's copy).
    const std::shared_ptr<T>& shared() const { return _value; }

private:
    // Declared first: the subscription goes before the object it keeps observed.
    std::shared_ptr<T> _value;
    ProviderSubscription _subscription;
};

}  // namespace tarnwick

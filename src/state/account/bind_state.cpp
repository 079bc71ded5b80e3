/*
 * Implements BindState's setters. Each one copies the data, changes one field and hands the copy
 * to setState, which stores it and emits stateChanged only when it differs from the held value.
 * Setting a value that is already held therefore emits nothing.
 */
#include "account/bind_state.h"

#include "qobject_pointer.h"
#include "session/session.h"

namespace tarnwick {

void BindState::setState(BindStateData state) {
    // Equal data returns early, so no redundant signal is emitted.
    if (state == _state) return;
    _state = std::move(state);
    Q_EMIT stateChanged();
}

void BindState::setEmailBinding(bool binding) {
    BindStateData next = _state;
    next.isEmailBinding = binding;
    setState(std::move(next));
}

void BindState::setEmailError(std::optional<QString> error) {
    BindStateData next = _state;
    next.emailError = std::move(error);
    setState(std::move(next));
}

void BindState::setPhoneBinding(bool binding) {
    BindStateData next = _state;
    next.isPhoneBinding = binding;
    setState(std::move(next));
}

void BindState::setPhoneError(std::optional<QString> error) {
    BindStateData next = _state;
    next.phoneError = std::move(error);
    setState(std::move(next));
}

const Provider<BindState> bindStateProvider(QStringLiteral("bindStateProvider"),
                                            [](ProviderContainer& c) {
                                                // Bound to the session: a new one per user.
                                                c.read(sessionProvider);
                                                // Each instance starts from default data: no request
                                                // in flight and no errors.
                                                return makeQObjectShared<BindState>();
                                            });

}  // namespace tarnwick

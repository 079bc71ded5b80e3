#pragma once

#include <QObject>
#include <QString>
#include <optional>

#include "provider_container.h"
#include "record.h"

namespace tarnwick {

// Where a contact binding stands: the request in flight, the last refusal. The captcha of the
// binding dialog is the account-code flow's.
struct BindStateData {
    bool isEmailBinding = false;
    bool isPhoneBinding = false;
    std::optional<QString> emailError;
    std::optional<QString> phoneError;

    static QString typeName() { return QStringLiteral("BindStateData"); }
    static constexpr auto fields() {
        using namespace record;
        using R = BindStateData;
        return std::tuple{local("isEmailBinding", &R::isEmailBinding),
                          local("isPhoneBinding", &R::isPhoneBinding),
                          local("emailError", &R::emailError), local("phoneError", &R::phoneError)};
    }
    TARNWICK_RECORD(BindStateData)
};

// Holds one BindStateData; gone when no dialog watches it, so each dialog starts afresh.
class BindState : public QObject {
    Q_OBJECT
public:
    const BindStateData& state() const { return _state; }
    void setEmailBinding(bool binding);
    void setEmailError(std::optional<QString> error);
    void setPhoneBinding(bool binding);
    void setPhoneError(std::optional<QString> error);

Q_SIGNALS:
    void stateChanged();

private:
    void setState(BindStateData state);
    BindStateData _state;
};

extern const Provider<BindState> bindStateProvider;  // per session; released when unwatched

}  // namespace tarnwick

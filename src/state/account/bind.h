#pragma once

#include <QCoroTask>
#include <QObject>
#include <optional>

#include "models/account_requests.h"
#include "provider_container.h"
#include "record.h"
#include "result.h"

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

// The binding operations: codes, bind and unbind. Holds nothing of its own.
class Bind : public QObject {
    Q_OBJECT
public:
    explicit Bind(ProviderContainer& container) : _container(container) {}

    QCoro::Task<Result<void>> sendPhoneCode(CaptchaAnswer captcha, QString phone);
    QCoro::Task<Result<void>> sendEmailCode(CaptchaAnswer captcha, QString email);
    QCoro::Task<Result<void>> bindPhone(QString phone, QString code);
    QCoro::Task<Result<void>> bindEmail(QString email, QString code);
    QCoro::Task<Result<void>> unbindEmail(QString password);

private:
    ProviderContainer& _container;
};

extern const Provider<BindState> bindStateProvider;  // per session; released when unwatched
extern const Provider<Bind> bindProvider;

}  // namespace tarnwick

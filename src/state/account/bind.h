#pragma once

#include <QCoroTask>
#include <QObject>
#include <optional>

#include "models/auth_models.h"
#include "provider_container.h"
#include "record.h"
#include "result.h"

namespace tarnwick {

// Where a contact binding stands: the request in flight, the last refusal, the last captcha.
struct BindStateData {
    bool isEmailBinding = false;
    bool isPhoneBinding = false;
    std::optional<QString> emailError;
    std::optional<QString> phoneError;
    std::optional<QString> captchaId;
    std::optional<QString> captchaImage;  // Base64

    static QString typeName() { return QStringLiteral("BindStateData"); }
    static constexpr auto fields() {
        using namespace record;
        using R = BindStateData;
        return std::tuple{local("isEmailBinding", &R::isEmailBinding),
                          local("isPhoneBinding", &R::isPhoneBinding),
                          local("emailError", &R::emailError),
                          local("phoneError", &R::phoneError),
                          local("captchaId", &R::captchaId),
                          local("captchaImage", &R::captchaImage)};
    }
    TARNWICK_RECORD(BindStateData)
};

// Holds one BindStateData; gone when no dialog watches it, so each dialog starts afresh.
class BindState : public QObject {
    Q_OBJECT
public:
    const BindStateData& state() const { return _state; }
    void setCaptchaData(std::optional<QString> captchaId, std::optional<QString> image);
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

// The binding operations: captcha, codes, bind and unbind. Holds nothing of its own.
class Bind : public QObject {
    Q_OBJECT
public:
    explicit Bind(ProviderContainer& container) : _container(container) {}

    QCoro::Task<Result<CaptchaData>> getCaptcha();
    QCoro::Task<Result<void>> sendPhoneCode(QString captchaAnswer, QString captchaId,
                                            QString phone);
    QCoro::Task<Result<void>> sendEmailCode(QString captchaAnswer, QString captchaId,
                                            QString email);
    QCoro::Task<Result<void>> bindPhone(QString phone, QString code);
    QCoro::Task<Result<void>> bindEmail(QString email, QString code);
    QCoro::Task<Result<void>> unbindEmail(QString password);

private:
    ProviderContainer& _container;
};

extern const Provider<BindState> bindStateProvider;  // per session; released when unwatched
extern const Provider<Bind> bindProvider;

}  // namespace tarnwick

/*
 * Declares Bind, a QObject holding only a provider container reference, through which each call
 * reaches the user API service and the binding state; bindProvider builds it.
 */
#pragma once

#include <QCoroTask>
#include <QObject>

#include "models/account_requests.h"
#include "provider_container.h"
#include "result.h"

namespace tarnwick {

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
    // Only a reference is held, so the container must outlive this object.
    ProviderContainer& _container;
};

extern const Provider<Bind> bindProvider;

}  // namespace tarnwick

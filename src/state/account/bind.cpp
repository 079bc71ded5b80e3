/*
 * Provides thin coroutine wrappers over the user API service, reading the service from the
 * container on each call. The two bind calls also drive BindState: they set the in-flight flag and
 * clear the old error before awaiting. Afterwards they record any failure message and clear the
 * flag whether the call succeeded or not. Code sends and email unbinding touch no state and just
 * return the service's result.
 */
#include "account/bind.h"

#include <QPointer>

#include "account/bind_state.h"
#include "infrastructure_providers.h"
#include "qobject_pointer.h"
#include "services/user_api_service.h"

namespace tarnwick {

QCoro::Task<Result<void>> Bind::sendPhoneCode(CaptchaAnswer captcha, QString phone) {
    const auto service = _container.read(userApiServiceProvider);
    co_return co_await service->sendPhoneCode(std::move(captcha), std::move(phone));
}

QCoro::Task<Result<void>> Bind::sendEmailCode(CaptchaAnswer captcha, QString email) {
    const auto service = _container.read(userApiServiceProvider);
    co_return co_await service->sendEmailCode(std::move(captcha), std::move(email));
}

QCoro::Task<Result<void>> Bind::bindPhone(QString phone, QString code) {
    const auto service = _container.read(userApiServiceProvider);
    // The state is read once before the await, so the flags set afterwards reach that same object.
    const auto state = _container.read(bindStateProvider);
    state->setPhoneBinding(true);
    state->setPhoneError(std::nullopt);
    Result<void> result = co_await service->bindPhone(std::move(phone), std::move(code));
    // On success the error stays cleared, and on failure the service's message replaces it.
    if (result.isFailure()) state->setPhoneError(result.failure().message());
    state->setPhoneBinding(false);
    co_return result;
}

QCoro::Task<Result<void>> Bind::bindEmail(QString email, QString code) {
    const auto service = _container.read(userApiServiceProvider);
    const auto state = _container.read(bindStateProvider);
    state->setEmailBinding(true);
    state->setEmailError(std::nullopt);
    Result<void> result = co_await service->bindEmail(std::move(email), std::move(code));
    if (result.isFailure()) state->setEmailError(result.failure().message());
    state->setEmailBinding(false);
    co_return result;
}

QCoro::Task<Result<void>> Bind::unbindEmail(QString password) {
    const auto service = _container.read(userApiServiceProvider);
    co_return co_await service->unbindEmail(std::move(password));
}

const Provider<Bind> bindProvider(QStringLiteral("bindProvider"),
                                  [](ProviderContainer& c) { return makeQObjectShared<Bind>(c); });

}  // namespace tarnwick

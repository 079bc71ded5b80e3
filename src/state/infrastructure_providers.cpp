#include "infrastructure_providers.h"

#include "platform/url_opener.h"
#include "services/captcha_api_service.h"
#include "services/user_api_service.h"

namespace tarnwick {

namespace {
template <class T>
typename Provider<T>::Factory mustBeInjected(const char16_t* text) {
    return [text](ProviderContainer&) -> std::shared_ptr<T> {
        throw ProviderError(QString::fromUtf16(text));
    };
}
}  // namespace

const Provider<ApiClient> apiClientProvider(
    QStringLiteral("apiClientProvider"),
    mustBeInjected<ApiClient>(u"ApiClient 需要在 main 中注入"));
const Provider<AuthRepository> authRepositoryProvider(
    QStringLiteral("authRepositoryProvider"),
    mustBeInjected<AuthRepository>(u"AuthRepository 需要在 main 中注入"));
const Provider<ScriptRepository> scriptRepositoryProvider(
    QStringLiteral("scriptRepositoryProvider"),
    mustBeInjected<ScriptRepository>(u"ScriptRepository 需要在 main 中注入"));
const Provider<UserRepository> userRepositoryProvider(
    QStringLiteral("userRepositoryProvider"),
    mustBeInjected<UserRepository>(u"UserRepository 需要在 main 中注入"));

const Provider<Preferences> preferencesProvider(
    QStringLiteral("preferencesProvider"),
    mustBeInjected<Preferences>(u"Preferences 需要在 main 中注入"), ProviderLifetime::KeepAlive);
const Provider<AppUpdater> appUpdaterProvider(
    QStringLiteral("appUpdaterProvider"),
    mustBeInjected<AppUpdater>(u"AppUpdater 需要在 main 中注入"), ProviderLifetime::KeepAlive);

const Provider<UrlOpener> urlOpenerProvider(
    QStringLiteral("urlOpenerProvider"), mustBeInjected<UrlOpener>(u"UrlOpener 需要在 main 中注入"),
    ProviderLifetime::KeepAlive);

const Provider<CaptchaApiService> captchaApiServiceProvider(
    QStringLiteral("captchaApiServiceProvider"), [](ProviderContainer& c) {
        return std::make_shared<CaptchaApiService>(c.read(apiClientProvider));
    });
const Provider<UserApiService> userApiServiceProvider(QStringLiteral("userApiServiceProvider"),
                                                      [](ProviderContainer& c) {
                                                          return std::make_shared<UserApiService>(
                                                              c.read(apiClientProvider));
                                                      });

const Provider<EventBus> eventBusProvider(
    QStringLiteral("eventBusProvider"),
    [](ProviderContainer&) { return std::make_shared<EventBus>(); }, ProviderLifetime::KeepAlive);

}  // namespace tarnwick

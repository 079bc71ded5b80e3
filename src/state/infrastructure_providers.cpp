/*
 * Defines the container's shared service entries. Most have no factory of their own: reading one
 * that start-up has not overridden throws ProviderError with the entry's message, while tryRead
 * gives null for it instead. Three entries have working defaults: a clock over the system time, a
 * taskbar progress that shows nothing and a fresh event bus.
 */
#include "infrastructure_providers.h"

#include "platform/clock.h"
#include "platform/file_revealer.h"
#include "platform/system_theme.h"
#include "platform/taskbar_progress.h"
#include "platform/url_opener.h"

namespace tarnwick {

// Entries without a given lifetime are AutoDispose. A value override pins them, so they are never
// released; a factory override lets them go once unobserved.
const Provider<ApiClient> apiClientProvider(QStringLiteral("apiClientProvider"),
                                            MustBeInjected{u"ApiClient 需要在 main 中注入"});
const Provider<AuthRepository> authRepositoryProvider(QStringLiteral("authRepositoryProvider"),
                                                      MustBeInjected{
                                                          u"AuthRepository 需要在 main 中注入"});
const Provider<ScriptRepository> scriptRepositoryProvider(
    QStringLiteral("scriptRepositoryProvider"),
    MustBeInjected{u"ScriptRepository 需要在 main 中注入"});

// KeepAlive entries stay from their first read until the container is destroyed.
const Provider<Preferences> preferencesProvider(QStringLiteral("preferencesProvider"),
                                                MustBeInjected{u"Preferences 需要在 main 中注入"},
                                                ProviderLifetime::KeepAlive);
const Provider<AppUpdater> appUpdaterProvider(QStringLiteral("appUpdaterProvider"),
                                              MustBeInjected{u"AppUpdater 需要在 main 中注入"},
                                              ProviderLifetime::KeepAlive);

const Provider<UrlOpener> urlOpenerProvider(QStringLiteral("urlOpenerProvider"),
                                            MustBeInjected{u"UrlOpener 需要在 main 中注入"},
                                            ProviderLifetime::KeepAlive);

const Provider<Clipboard> clipboardProvider(QStringLiteral("clipboardProvider"),
                                            MustBeInjected{u"Clipboard 需要在 main 中注入"},
                                            ProviderLifetime::KeepAlive);

const Provider<FileRevealer> fileRevealerProvider(QStringLiteral("fileRevealerProvider"),
                                                  MustBeInjected{
                                                      u"FileRevealer 需要在 main 中注入"},
                                                  ProviderLifetime::KeepAlive);

const Provider<SystemTheme> systemThemeProvider(QStringLiteral("systemThemeProvider"),
                                                MustBeInjected{u"SystemTheme 需要在 main 中注入"},
                                                ProviderLifetime::KeepAlive);

const Provider<DiagnosticsSource> diagnosticsSourceProvider(
    QStringLiteral("diagnosticsSourceProvider"),
    MustBeInjected{u"DiagnosticsSource 需要在 main 中注入"}, ProviderLifetime::KeepAlive);

namespace {
// The system clock as a shared object of the container.
class SystemTime final : public Clock {
public:
    // Hands each call on to Clock::system() and keeps no state of its own.
    QDateTime now() const override { return Clock::system().now(); }
};
}  // namespace

// Made on first read and kept, so every reader shares one clock object.
const Provider<Clock> clockProvider(
    QStringLiteral("clockProvider"),
    [](ProviderContainer&) { return std::make_shared<SystemTime>(); }, ProviderLifetime::KeepAlive);

const Provider<TaskbarProgress> taskbarProgressProvider(
    QStringLiteral("taskbarProgressProvider"),
    [](ProviderContainer&) -> std::shared_ptr<TaskbarProgress> {
        // The explicit return type turns the concrete object into the base pointer the factory
        // must give.
        return std::make_shared<NoTaskbarProgress>();
    },
    ProviderLifetime::KeepAlive);

const Provider<CaptchaApiService> captchaApiServiceProvider(
    QStringLiteral("captchaApiServiceProvider"),
    MustBeInjected{u"CaptchaApiService 需要在 main 中注入"});
const Provider<UserApiService> userApiServiceProvider(QStringLiteral("userApiServiceProvider"),
                                                      MustBeInjected{
                                                          u"UserApiService 需要在 main 中注入"});
const Provider<ClientApiService> clientApiServiceProvider(
    QStringLiteral("clientApiServiceProvider"),
    MustBeInjected{u"ClientApiService 需要在 main 中注入"});

// Without an override, each container gets its own bus, kept for the container's life; only
// objects that read it from that container share it.
const Provider<EventBus> eventBusProvider(
    QStringLiteral("eventBusProvider"),
    [](ProviderContainer&) { return std::make_shared<EventBus>(); }, ProviderLifetime::KeepAlive);

}  // namespace tarnwick

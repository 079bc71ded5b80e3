/*
 * Builds the client's long-lived services from the platform pieces and hands them to the provider
 * container. createProviderOverrides makes each object only after every object its constructor
 * takes. The secure data service therefore comes before the token manager, both come before the
 * API client, and the API services and repositories are built on that client. It also queues a
 * clean-up of files whose deletion failed earlier. It registers two session followers that keep
 * the token refresh timer and the local script store in step with whoever is signed in. The
 * returned graph and the container end up with the same objects.
 */
#include "service_graph.h"

#include <QTimer>

#include "datasources/diagnostics_source.h"
#include "datasources/script_local_datasource.h"
#include "datasources/script_remote_datasource.h"
#include "detached_task.h"
#include "device_utils.h"
#include "downloads/script_downloader.h"
#include "event_bus.h"
#include "infrastructure_providers.h"
#include "launch/script_launcher.h"
#include "platform/system_theme.h"
#include "platform/taskbar_progress.h"
#include "platform/url_opener.h"
#include "provider_container.h"
#include "repositories/auth_repository_impl.h"
#include "repositories/script_repository_impl.h"
#include "services/api_client.h"
#include "services/assistant_api_service.h"
#include "services/auth_api_service.h"
#include "services/captcha_api_service.h"
#include "services/client_api_service.h"
#include "services/secure_data_service.h"
#include "services/token_manager.h"
#include "services/user_api_service.h"
#include "session/session.h"
#include "updater/app_updater.h"

namespace tarnwick {

namespace {

// Deletes the files whose deletion failed earlier, on the next turn of the event loop.
void _cleanupPendingDeleteFiles(std::shared_ptr<ScriptLocalDatasource> local,
                                std::shared_ptr<ScriptDownloader> downloader) {
    // A zero-delay single shot runs the lambda only once the event loop turns, so the clean-up
    // never starts while the graph is still being built. The lambda holds its own shared pointers,
    // which keeps both objects alive until it runs.
    QTimer::singleShot(0, [local, downloader] {
        startDetached(cleanupPendingDeleteFiles(local, downloader),
                      QStringLiteral("启动清理待删除文件异常"));
    });
}

// The token refresh timer runs while somebody is signed in.
QCoro::Task<> followWithTokenTimer(std::shared_ptr<ApiClient> api, Session session) {
    // One of the two branches runs on every session change, so signing in starts the timer and
    // signing out stops it. The coroutine finishes without ever suspending.
    if (session.isSignedIn())
        api->startTokenRefreshTimer();
    else
        api->stopTokenRefreshTimer();
    co_return;
}

// The local file store is the signed-in user's, nobody's after a sign-out.
QCoro::Task<> followWithScriptStore(std::shared_ptr<ScriptRepository> scripts, Session session) {
    // When nobody is signed in, the empty optional is passed on as it is, which leaves the store
    // with no current user.
    const std::optional<QString> username = session.username();
    co_await scripts->setCurrentUser(username);
}

}  // namespace

ServiceGraph createProviderOverrides(ProviderContainer& container, const PlatformPieces& platform) {
    // The device identity keeps its identifier in the preferences: sign-in asks for it.
    DeviceUtils::init(platform.preferences);
    ServiceGraph g;
    // Order matters here, because each object reads fields set above it. For example, the token
    // manager takes g.secureDataService, so swapping these two lines would hand it a null pointer.
    g.secureDataService = std::make_shared<SecureDataService>(platform.protectedStore);
    g.tokenManager = std::make_shared<TokenManager>(g.secureDataService);
    g.eventBus = std::make_shared<EventBus>();
    g.apiClient = std::make_shared<ApiClient>(g.eventBus, g.tokenManager, platform.http);
    g.authApiService = std::make_shared<AuthApiService>(g.apiClient);
    g.assistantApiService = std::make_shared<AssistantApiService>(g.apiClient);
    g.userApiService = std::make_shared<UserApiService>(g.apiClient);
    g.captchaApiService = std::make_shared<CaptchaApiService>(g.apiClient);
    g.clientApiService = std::make_shared<ClientApiService>(g.apiClient);
    g.authRepository = std::make_shared<AuthRepositoryImpl>(g.authApiService, platform.preferences,
                                                            g.secureDataService, g.tokenManager);
    g.scriptRemoteDatasource = std::make_shared<ScriptRemoteDatasource>(g.assistantApiService);
    g.scriptLocalDatasource = std::make_shared<ScriptLocalDatasource>(platform.preferences);
    ScriptDownloader::Options downloads;
    // The downloader uses the same gateway base URL as the HTTP client, so downloads go to the
    // same service.
    downloads.gatewayBaseUrl = platform.http.baseUrl;
    g.scriptDownloader = std::make_shared<ScriptDownloader>(downloads, platform.paths);
    // The launcher is made here and is reachable only through the repository.
    g.scriptRepository = std::make_shared<ScriptRepositoryImpl>(
        g.scriptRemoteDatasource, g.scriptLocalDatasource, g.scriptDownloader,
        std::make_shared<ScriptLauncher>(platform.paths, platform.processes), g.userApiService);
    g.appUpdater = std::make_shared<AppUpdater>(platform.paths, platform.processes);
    g.diagnostics = std::make_shared<DiagnosticsSource>(DiagnosticsSource::Pieces{
        platform.protectedStore, platform.paths, platform.http.baseUrl, platform.preferencesFile});
    // Without a platform taskbar, a NoTaskbarProgress takes its place, so the provider never holds
    // null.
    g.taskbarProgress = platform.taskbar ? platform.taskbar : std::make_shared<NoTaskbarProgress>();
    _cleanupPendingDeleteFiles(g.scriptLocalDatasource, g.scriptDownloader);

    auto followers = std::make_shared<SessionFollowers>();
    // Each follower takes the session and returns a task. The second one converts the
    // implementation pointer to the ScriptRepository interface that followWithScriptStore expects.
    followers->followers = {
        [api = g.apiClient](const Session& s) { return followWithTokenTimer(api, s); },
        [scripts = std::shared_ptr<ScriptRepository>(g.scriptRepository)](const Session& s) {
            return followWithScriptStore(scripts, s);
        }};
    container.overrideWithValue(sessionFollowersProvider, followers);
    container.overrideWithValue(apiClientProvider, g.apiClient);
    container.overrideWithValue<AuthRepository>(authRepositoryProvider, g.authRepository);
    container.overrideWithValue<ScriptRepository>(scriptRepositoryProvider, g.scriptRepository);
    container.overrideWithValue(captchaApiServiceProvider, g.captchaApiService);
    container.overrideWithValue(userApiServiceProvider, g.userApiService);
    container.overrideWithValue(clientApiServiceProvider, g.clientApiService);
    container.overrideWithValue(eventBusProvider, g.eventBus);
    container.overrideWithValue(preferencesProvider, platform.preferences);
    container.overrideWithValue(urlOpenerProvider, platform.urlOpener);
    // The clipboard, file revealer and system theme are registered only when the platform supplies
    // them. The other values are registered whatever they hold.
    if (platform.clipboard) container.overrideWithValue(clipboardProvider, platform.clipboard);
    if (platform.fileRevealer)
        container.overrideWithValue(fileRevealerProvider, platform.fileRevealer);
    if (platform.systemTheme)
        container.overrideWithValue(systemThemeProvider, platform.systemTheme);
    container.overrideWithValue(appUpdaterProvider, g.appUpdater);
    container.overrideWithValue(diagnosticsSourceProvider, g.diagnostics);
    container.overrideWithValue(taskbarProgressProvider, g.taskbarProgress);
    return g;
}

}  // namespace tarnwick

// Start-up of the client: each step in order, each awaited before the next.

#include <QApplication>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>
#include <memory>

#include "app_constants.h"
#include "app_logger.h"
#include "datasources/app_updater.h"
#include "datasources/script_downloader.h"
#include "datasources/script_launcher.h"
#include "datasources/script_local_datasource.h"
#include "datasources/script_remote_datasource.h"
#include "detached_task.h"
#include "device_utils.h"
#include "event_bus.h"
#include "executable_version_reader.h"
#include "infrastructure_providers.h"
#include "keychain_protected_store.h"
#include "navigator_service.h"
#include "provider_container.h"
#include "qt_app_paths.h"
#include "qt_process_runner.h"
#include "qt_tray_icon.h"
#include "qt_url_opener.h"
#include "qt_window_manager.h"
#include "repositories/auth_repository_impl.h"
#include "repositories/script_repository_impl.h"
#include "scripts/script_running.h"
#include "services/api_client.h"
#include "services/assistant_api_service.h"
#include "services/auth_api_service.h"
#include "services/secure_data_service.h"
#include "services/token_manager.h"
#include "services/user_api_service.h"
#include "settings_preferences.h"
#include "shell/my_app.h"
#include "shell/tray_service.h"
#include "shell/window_state_listener.h"
#include "theme/app_theme.h"

namespace tarnwick {
namespace {

// The gateway base URL: the environment variable overrides the build setting.
QUrl gatewayBaseUrl() {
    const QString fromEnvironment = qEnvironmentVariable("TARNWICK_GATEWAY_URL");
    return QUrl(fromEnvironment.isEmpty() ? QStringLiteral(TARNWICK_GATEWAY_URL) : fromEnvironment);
}

// The long-lived service objects; they live until the process ends.
struct ServiceGraph {
    std::shared_ptr<SecureDataService> secureDataService;
    std::shared_ptr<TokenManager> tokenManager;
    std::shared_ptr<EventBus> eventBus;
    std::shared_ptr<ApiClient> apiClient;
    std::shared_ptr<AuthApiService> authApiService;
    std::shared_ptr<AssistantApiService> assistantApiService;
    std::shared_ptr<UserApiService> userApiService;
    std::shared_ptr<AuthRepositoryImpl> authRepository;
    std::shared_ptr<ScriptRemoteDatasource> scriptRemoteDatasource;
    std::shared_ptr<ScriptLocalDatasource> scriptLocalDatasource;
    std::shared_ptr<ScriptDownloader> scriptDownloader;
    std::shared_ptr<ScriptRepositoryImpl> scriptRepository;
    std::shared_ptr<UserRepositoryImpl> userRepository;
};

// Deletes the files whose deletion failed earlier, on the next turn of the event loop.
void _cleanupPendingDeleteFiles(std::shared_ptr<ScriptLocalDatasource> local,
                                std::shared_ptr<ScriptDownloader> downloader) {
    QTimer::singleShot(0, [local, downloader] {
        startDetached(cleanupPendingDeleteFiles(local, downloader),
                      QStringLiteral("启动清理待删除文件异常"));
    });
}

// Builds the graph in its fixed order and hands the shared objects to the container.
ServiceGraph _createApiProviders(ProviderContainer& container,
                                 const std::shared_ptr<Preferences>& preferences) {
    ServiceGraph g;
    g.secureDataService =
        std::make_shared<SecureDataService>(std::make_shared<KeychainProtectedStore>());
    g.tokenManager = std::make_shared<TokenManager>(g.secureDataService);
    g.eventBus = std::make_shared<EventBus>();
    HttpClientOptions http;
    http.baseUrl = gatewayBaseUrl();
    g.apiClient = std::make_shared<ApiClient>(g.eventBus, g.tokenManager, http);
    g.authApiService = std::make_shared<AuthApiService>(g.apiClient);
    g.assistantApiService = std::make_shared<AssistantApiService>(g.apiClient);
    g.userApiService = std::make_shared<UserApiService>(g.apiClient);
    g.authRepository = std::make_shared<AuthRepositoryImpl>(g.authApiService, preferences,
                                                            g.secureDataService, g.tokenManager);
    g.scriptRemoteDatasource = std::make_shared<ScriptRemoteDatasource>(g.assistantApiService);
    g.scriptLocalDatasource = std::make_shared<ScriptLocalDatasource>(preferences);
    const auto paths = std::make_shared<QtAppPaths>();
    ScriptDownloader::Options downloads;
    downloads.gatewayBaseUrl = http.baseUrl;
    g.scriptDownloader = std::make_shared<ScriptDownloader>(downloads, paths);
    g.scriptRepository = std::make_shared<ScriptRepositoryImpl>(
        g.scriptRemoteDatasource, g.scriptLocalDatasource, g.scriptDownloader,
        std::make_shared<ScriptLauncher>(paths, std::make_shared<QtProcessRunner>()),
        g.userApiService);
    _cleanupPendingDeleteFiles(g.scriptLocalDatasource, g.scriptDownloader);
    g.userRepository = std::make_shared<UserRepositoryImpl>();

    container.overrideWithValue(apiClientProvider, g.apiClient);
    container.overrideWithValue<AuthRepository>(authRepositoryProvider, g.authRepository);
    container.overrideWithValue<ScriptRepository>(scriptRepositoryProvider, g.scriptRepository);
    container.overrideWithValue<UserRepository>(userRepositoryProvider, g.userRepository);
    container.overrideWithValue(eventBusProvider, g.eventBus);
    container.overrideWithValue<Preferences>(preferencesProvider, preferences);
    container.overrideWithValue<UrlOpener>(urlOpenerProvider, std::make_shared<QtUrlOpener>());
    container.overrideWithValue(
        appUpdaterProvider,
        std::make_shared<AppUpdater>(paths, std::make_shared<QtProcessRunner>()));
    return g;
}

ServiceGraph createProviderOverrides(ProviderContainer& container,
                                     const std::shared_ptr<Preferences>& preferences) {
    return _createApiProviders(container, preferences);
}

struct Application {
    std::shared_ptr<SettingsPreferences> preferences;
    std::unique_ptr<ProviderContainer> container;
    ServiceGraph graph;
    std::unique_ptr<MyApp> root;
};

QCoro::Task<> startUp(Application& app) {
    // Preferences are opened first: the device identity keeps its identifier there.
    app.preferences = std::make_shared<SettingsPreferences>(SettingsPreferences::defaultFilePath());
    co_await DeviceUtils::init(*app.preferences);

    const ExecutableVersionInfo version = ExecutableVersionReader().read();
    AppConstants::initialize(version.version, version.buildNumber);

    app.container = std::make_unique<ProviderContainer>();
    app.graph = createProviderOverrides(*app.container, app.preferences);

    NavigatorService::instance().setNavigatorKey(NavigatorService::navigatorKey());

    // The tray hears of every change of the running assistant.
    app.container->overrideWithValue(
        runningStateListenerProvider,
        std::make_shared<RunningStateListener>([](const std::optional<RunningAssistState>& s) {
            TrayService::instance().updateRunningState(s);
        }));
    // The tray is configured before the root view, which starts it.
    const auto windowControl = std::make_shared<QtWindowControl>();
    TrayService::instance().configure(std::make_shared<QtTrayIcon>(), windowControl,
                                      std::make_shared<QtAppPaths>(),
                                      std::make_shared<QtProcessRunner>());
    app.root = std::make_unique<MyApp>(*app.container, NavigatorService::navigatorKey());
    windowControl->setWindow(app.root.get());
    // The window takes the login geometry and shows itself; its events keep the geometry.
    initWindowManager(std::make_shared<QtWindowManager>(app.root.get()), app.preferences);
}

// Runs start-up; a failure there stops the client with exit code 1.
QCoro::Task<> startUpOrQuit(Application& app) {
    try {
        co_await startUp(app);
    } catch (...) {
        AppLogger::error(QStringLiteral("启动失败"), describeException(std::current_exception()));
        QCoreApplication::exit(1);
    }
}

}  // namespace
}  // namespace tarnwick

int main(int argc, char* argv[]) {
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarnwick"));
    QApplication::setApplicationDisplayName(QStringLiteral("塔恩维克"));
    // Hiding the window to the tray must not end the client; every quit path exits explicitly.
    QApplication::setQuitOnLastWindowClosed(false);
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    // The toolkit's own texts (context menus of fields, standard buttons) in Chinese.
    QTranslator qtTranslations;
    if (qtTranslations.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslations);
    tarnwick::AppTheme::apply(qapp);

    tarnwick::Application app;
    QTimer::singleShot(0, &qapp, [&app] {
        tarnwick::startDetached(tarnwick::startUpOrQuit(app), QStringLiteral("启动失败"));
    });
    const int code = QApplication::exec();
    app.root.reset();
    return code;
}

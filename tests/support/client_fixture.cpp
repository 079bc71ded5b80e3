#include "client_fixture.h"

#include "datasources/app_updater.h"
#include "datasources/script_downloader.h"
#include "datasources/script_launcher.h"
#include "datasources/script_local_datasource.h"
#include "datasources/script_remote_datasource.h"
#include "device_utils.h"
#include "infrastructure_providers.h"
#include "repositories/auth_repository_impl.h"
#include "repositories/script_repository_impl.h"
#include "services/assistant_api_service.h"
#include "services/auth_api_service.h"
#include "services/user_api_service.h"
#include "settings_preferences.h"
#include "shell/tray_service.h"
#include "shell/window_state_listener.h"

namespace tarnwick::test {

ClientFixture::ClientFixture(devservice::Options options) : f(std::move(options)) {
    preferences =
        std::make_shared<SettingsPreferences>(dir.filePath(QStringLiteral("preferences.ini")));
    DeviceUtils::resetForTests();
    await(DeviceUtils::init(*preferences));
    authRepository = std::make_shared<AuthRepositoryImpl>(std::make_shared<AuthApiService>(f.api),
                                                          preferences, f.secure, f.tokens);
    const auto paths = std::make_shared<TestAppPaths>(dir.path(), dir.path());
    auto scripts = std::make_shared<ScriptRepositoryImpl>(
        std::make_shared<ScriptRemoteDatasource>(std::make_shared<AssistantApiService>(f.api)),
        std::make_shared<ScriptLocalDatasource>(preferences),
        std::make_shared<ScriptDownloader>(ScriptDownloader::Options{}, paths),
        std::make_shared<ScriptLauncher>(paths, processes),
        std::make_shared<UserApiService>(f.api));
    container.overrideWithValue(apiClientProvider, f.api);
    container.overrideWithValue<AuthRepository>(authRepositoryProvider, authRepository);
    container.overrideWithValue<ScriptRepository>(scriptRepositoryProvider, scripts);
    container.overrideWithValue<UserRepository>(userRepositoryProvider,
                                                std::make_shared<UserRepositoryImpl>());
    container.overrideWithValue(eventBusProvider, f.bus);
    container.overrideWithValue<Preferences>(preferencesProvider, preferences);
    container.overrideWithValue<UrlOpener>(urlOpenerProvider, urlOpener);
    container.overrideWithValue(appUpdaterProvider, std::make_shared<AppUpdater>(paths, processes));

    TrayService::instance().resetForTests();
    TrayService::instance().configure(nullptr, nullptr, paths, processes);
    WindowStateListener::instance().resetForTests();
    initWindowManager(window, preferences);
}

ClientFixture::~ClientFixture() {
    WindowStateListener::instance().resetForTests();
    TrayService::instance().resetForTests();
    DeviceUtils::resetForTests();
}

}  // namespace tarnwick::test

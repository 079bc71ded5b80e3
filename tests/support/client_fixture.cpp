#include "client_fixture.h"

#include <QDeadlineTimer>
#include <QTest>

#include "auth/auth_provider.h"
#include "detached_task.h"
#include "device_utils.h"
#include "repositories/auth_repository_impl.h"
#include "services/api_client.h"
#include "services/token_manager.h"
#include "settings_preferences.h"
#include "shell/tray_service.h"
#include "shell/window_state_listener.h"

namespace tarnwick::test {

devservice::Options ClientFixture::defaultOptions() {
    devservice::Options o = ServiceFixture::quietOptions();
    o.latestCode = 1;
    o.latestVersion = QStringLiteral("1.0.0");
    return o;
}

ClientFixture::ClientFixture(devservice::Options options) : f(std::move(options)) {
    preferences =
        std::make_shared<SettingsPreferences>(dir.filePath(QStringLiteral("preferences.ini")));
    DeviceUtils::resetForTests();
    await(DeviceUtils::init(*preferences));
    const auto paths = std::make_shared<TestAppPaths>(dir.path(), dir.path());
    PlatformPieces platform;
    platform.preferences = preferences;
    platform.protectedStore = f.store;
    platform.paths = paths;
    platform.processes = processes;
    platform.urlOpener = urlOpener;
    platform.clipboard = clipboard;
    platform.http.baseUrl = QUrl(f.service->baseUrl());
    graph = createProviderOverrides(container, platform);
    authRepository = graph.authRepository;

    TrayService::instance().resetForTests();
    TrayService::instance().configure(nullptr, nullptr, paths, processes);
    WindowStateListener::instance().resetForTests();
    initWindowManager(window, preferences);
}

bool ClientFixture::signIn(const QString& username, const QString& password) {
    f.registerAccount(username, password);
    const Credentials credentials{username, password};
    const DeviceDescription device{QStringLiteral("d"), QStringLiteral("n"), QStringLiteral("pc")};
    return await(container.read(authProvider)->login(credentials, device));
}

ClientFixture::~ClientFixture() {
    // What the widgets started (a load, its short waits) ends while the service still answers;
    // a task left waiting when the test program ends would never finish, and the leak check
    // would report its frames.
    const QDeadlineTimer settle(5000);
    while (runningDetachedTasks() > 0 && !settle.hasExpired()) QTest::qWait(10);
    // Signed out and disconnected before the local service stops.
    graph.apiClient->stopTokenRefreshTimer();
    try {
        await(graph.tokenManager->clearTokens());
    } catch (...) {
    }
    WindowStateListener::instance().resetForTests();
    TrayService::instance().resetForTests();
    DeviceUtils::resetForTests();
}

}  // namespace tarnwick::test

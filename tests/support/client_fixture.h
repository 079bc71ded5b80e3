#pragma once

#include <QTemporaryDir>
#include <memory>

#include "provider_container.h"
#include "repositories/auth_repository_impl.h"
#include "service_fixture.h"
#include "service_graph.h"
#include "settings_preferences.h"
#include "test_support.h"

namespace tarnwick::test {

// The client wired as start-up wires it, around an in-process local service: the container
// with every shared object, preferences on disk, secrets in the real keyring, a fake window
// behind the window-state listener and a tray that records the exit instead of ending the test.
struct ClientFixture {
    explicit ClientFixture(devservice::Options options = defaultOptions());

    // The local service, quiet, advertising no newer client: the start-up update check finds
    // nothing, so no update dialog covers the pages under test.
    static devservice::Options defaultOptions();
    ~ClientFixture();

    QTemporaryDir dir;
    ServiceFixture f;
    std::shared_ptr<SettingsPreferences> preferences;
    std::shared_ptr<AuthRepositoryImpl> authRepository;
    std::shared_ptr<RecordingUrlOpener> urlOpener = std::make_shared<RecordingUrlOpener>();
    std::shared_ptr<RecordingClipboard> clipboard = std::make_shared<RecordingClipboard>();
    std::shared_ptr<RecordingProcessRunner> processes = std::make_shared<RecordingProcessRunner>();
    std::shared_ptr<FakeWindowManager> window = std::make_shared<FakeWindowManager>();
    ProviderContainer container;
    ServiceGraph graph;  // built as start-up builds it, on the fixture's keyring store

    // Registers the account on the service and signs in through Auth, as the login page does.
    bool signIn(const QString& username, const QString& password);
};

}  // namespace tarnwick::test

/*
 * Assembles the platform a test gives the service graph from one ServiceFixture and a folder, and
 * winds a built graph down while that fixture's service still answers.
 */
#include "graph_fixture.h"

#include "services/api_client.h"
#include "services/token_manager.h"

namespace tarnwick::test {

PlatformPieces testPlatform(const ServiceFixture& f, const QString& folder,
                            std::shared_ptr<Preferences> preferences) {
    PlatformPieces platform;
    platform.preferences = std::move(preferences);
    platform.protectedStore = f.store;
    platform.paths = std::make_shared<TestAppPaths>(folder, folder);
    platform.processes = std::make_shared<RecordingProcessRunner>();
    platform.urlOpener = std::make_shared<RecordingUrlOpener>();
    platform.clipboard = std::make_shared<RecordingClipboard>();
    platform.http.baseUrl = QUrl(f.service->baseUrl());
    return platform;
}

void shutDown(const ServiceGraph& graph) {
    if (!graph.apiClient) return;
    // The timer stops first, so no refresh starts while the tokens are being cleared.
    graph.apiClient->stopTokenRefreshTimer();
    // A failure to clear the tokens is swallowed, so shutDown never throws into the test.
    try {
        await(graph.tokenManager->clearTokens());
    } catch (...) {
    }
}

}  // namespace tarnwick::test

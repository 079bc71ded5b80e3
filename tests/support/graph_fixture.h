#pragma once

#include <memory>

#include "provider_container.h"
#include "service_fixture.h"
#include "service_graph.h"
#include "test_support.h"

namespace tarnwick::test {

// The machine as a test gives it to the service graph: the fixture's keyring store, files
// under `folder`, requests to the fixture's service, programs, links and the clipboard
// recorded. A test replaces the one piece it is about before building the graph.
PlatformPieces testPlatform(const ServiceFixture& f, const QString& folder,
                            std::shared_ptr<Preferences> preferences);

// Ends what the graph has under way while the service still answers: the refresh timer stops
// and the tokens go.
void shutDown(const ServiceGraph& graph);

}  // namespace tarnwick::test

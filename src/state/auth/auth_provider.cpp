#include "auth/auth_provider.h"

#include "qobject_pointer.h"

namespace tarnwick {

// AutoDispose by default, so the Auth object and its token-expiry listener go once nobody observes
// it.
const Provider<Auth> authProvider(QStringLiteral("authProvider"),
                                  [](ProviderContainer& c) { return makeQObjectShared<Auth>(c); });

}  // namespace tarnwick

#pragma once

#include "auth/auth.h"
#include "provider_container.h"

namespace tarnwick {

// The sign-in state; released when no view reads it.
extern const Provider<Auth> authProvider;

}  // namespace tarnwick

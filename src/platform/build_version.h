#pragma once

#include "platform/executable_version.h"

namespace tarnwick {

// The version and build number this program was built with, from the one generated source of
// its version (cmake/BuildVersion.cmake).
ExecutableVersionInfo builtVersion();

}  // namespace tarnwick

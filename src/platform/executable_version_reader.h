#pragma once

#include "platform/executable_version.h"

namespace tarnwick {

// Linux: the version and build number the build baked in. Windows: the VERSIONINFO resource
// of the running executable, which the build writes from the same values.
class ExecutableVersionReader final : public ExecutableVersion {
public:
    ExecutableVersionInfo read() const override;
};

}  // namespace tarnwick

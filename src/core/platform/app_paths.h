#pragma once

#include <QString>

namespace tarnwick {

// Well-known folders: where the executable lies and the system's temporary folder.
class AppPaths {
public:
    virtual ~AppPaths() = default;
    virtual QString executableDir() const = 0;
    virtual QString tempDir() const = 0;
};

}  // namespace tarnwick

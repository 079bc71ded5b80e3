#pragma once

#include <QString>

namespace tarnwick {

// Well-known folders: where the executable lies, the system's temporary folder and the one the
// client's log is written to.
class AppPaths {
public:
    virtual ~AppPaths() = default;
    virtual QString executableDir() const = 0;
    virtual QString tempDir() const = 0;
    virtual QString logDir() const = 0;
};

}  // namespace tarnwick

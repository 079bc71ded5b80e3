#pragma once

#include <QString>

namespace tarnwick {

struct ExecutableVersionInfo {
    QString version;      // dotted product version, e.g. "2.1.0"
    QString buildNumber;  // decimal digits
};

// Reads the running executable's version information.
class ExecutableVersion {
public:
    virtual ~ExecutableVersion() = default;
    virtual ExecutableVersionInfo read() const = 0;
};

}  // namespace tarnwick

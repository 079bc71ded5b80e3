#pragma once

#include <QString>
#include <optional>

namespace tarnwick {

// The client's only log: error lines on standard error. Never pass a token, password,
// digest or captcha answer to it.
class AppLogger {
public:
    // "[ERROR] " + message, then "  Error: " + error when one is given.
    static void error(const QString& message, const std::optional<QString>& error = std::nullopt);
};

// Text form of a caught exception for the log.
QString describeException(std::exception_ptr e);

}  // namespace tarnwick

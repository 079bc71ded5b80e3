#pragma once

#include <QString>
#include <optional>

namespace tarnwick {

// The client's only log: error lines on standard error. Never pass a token, password,
// digest or captcha answer to it.
class AppLogger {
public:
    // Longer messages and errors are cut here (a server can send megabytes of text).
    static constexpr qsizetype kMaxLineLength = 2000;

    // "[ERROR] " + message, then "  Error: " + error when one is given; a lead-in the message
    // repeats ("X失败: X失败: …") is written once.
    static void error(const QString& message, const std::optional<QString>& error = std::nullopt);
};

// Text form of a caught exception for the log.
QString describeException(std::exception_ptr e);

}  // namespace tarnwick

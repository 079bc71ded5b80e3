#pragma once

#include <QLoggingCategory>
#include <QString>
#include <optional>

namespace tarnwick {

// The client's log category ("tarnwick"). Its messages are error lines only; tests expect
// them with QTest::ignoreMessage(QtCriticalMsg, ...).
Q_DECLARE_LOGGING_CATEGORY(lcTarnwick)

// The client's only log: error lines on standard error. Never pass a token, password,
// digest or captcha answer to it.
class AppLogger {
public:
    // Longer messages and errors are cut here (a server can send megabytes of text).
    static constexpr qsizetype kMaxLineLength = 2000;

    // Sends one critical message in lcTarnwick: the message, then "\n  Error: " + error when
    // one is given; a lead-in the message repeats ("X失败: X失败: …") is written once.
    static void error(const QString& message, const std::optional<QString>& error = std::nullopt);

    // Installs the handler that writes the category's messages to standard error as
    // "[ERROR] " + message, one write per message, and hands every other message to the
    // handler that was installed before. Returns that previous handler.
    static QtMessageHandler installHandler();
};

// Text form of a caught exception for the log.
QString describeException(std::exception_ptr e);

}  // namespace tarnwick

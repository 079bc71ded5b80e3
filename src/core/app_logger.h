#pragma once

#include <QLoggingCategory>
#include <QString>
#include <memory>
#include <optional>

namespace tarnwick {

class LogFile;

// The client's log category ("tarnwick"). Its messages are error lines only; tests expect
// them with QTest::ignoreMessage(QtCriticalMsg, ...).
Q_DECLARE_LOGGING_CATEGORY(lcTarnwick)
// The events that explain a failure afterwards ("tarnwick.events", info messages): start-up,
// sign-in outcomes, downloads, verifications, starts, update phases. On only while a log file
// is open: they are written to the file, never to standard error.
Q_DECLARE_LOGGING_CATEGORY(lcTarnwickEvents)

// The client's log: error lines on standard error, and with the events in a log file on disk.
// Never pass a token, password, verification code, captcha answer or a whole phone number or
// e-mail address to it (ContactMasks::maskAccount hides an account name).
class AppLogger {
public:
    // Longer messages and errors are cut here (a server can send megabytes of text).
    static constexpr qsizetype kMaxLineLength = 2000;

    // Sends one critical message in lcTarnwick: the message, then "\n  Error: " + error when
    // one is given; a lead-in the message repeats ("X失败: X失败: …") is written once.
    static void error(const QString& message, const std::optional<QString>& error = std::nullopt);
    // Sends one info message in lcTarnwickEvents (cut like an error line).
    static void event(const QString& message);

    enum class Output {
        StandardError,  // the client: its error lines to standard error, the rest as before
        Forward,        // tests: every message also to the handler installed before
    };
    // Installs the handler that writes the client's messages to the log file when one is open
    // (a time stamp, "[ERROR] " or "[INFO] ", the message; error lines go to disk at once) and,
    // with Output::StandardError, the error lines to standard error as "[ERROR] " + message, one
    // write per message; every other message goes to the handler that was installed before.
    // Returns that previous handler.
    static QtMessageHandler installHandler(Output output = Output::StandardError);

    // Writes the log to "<folder>/tarnwick.log" from now on (LogFile: 1 MiB × 5 unless given)
    // and turns the event lines on. Replaces a file opened before.
    static void openFile(const QString& folder, qint64 maxBytes = 0, int keptFiles = 0);
    // Writes out what is buffered and stops writing to the file; the event lines go off.
    static void closeFile();
    // The open log file, none when there is none.
    static std::shared_ptr<LogFile> file();
};

// Text form of a caught exception for the log.
QString describeException(std::exception_ptr e);

}  // namespace tarnwick

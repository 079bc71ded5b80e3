#pragma once

#include <QString>
#include <stdexcept>

namespace tarnwick {

// An error raised by the assistant's datasources, downloader and launcher to ScriptRepositoryImpl,
// which turns it into a Result; its text is "Exception: " + the message.
class ScriptError : public std::runtime_error {
public:
    explicit ScriptError(const QString& message)
        : std::runtime_error(QString(QStringLiteral("Exception: ") + message).toStdString()),
          _message(message) {}
    const QString& message() const { return _message; }

private:
    QString _message;
};

// The system refused to start an assistant; the message is what the user reads, as it is.
class LaunchRefusedError : public ScriptError {
public:
    explicit LaunchRefusedError(const QString& message, int code = 0)
        : ScriptError(message), _code(code) {}
    // The system's error code of the refused start, 0 when there is none.
    int code() const { return _code; }

private:
    int _code;
};

}  // namespace tarnwick

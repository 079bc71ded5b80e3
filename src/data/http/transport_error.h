/*
 * A transport failure carried as a std::runtime_error: a kind from the list below, the message
 * kept as a QString (what() returns a converted copy of it) and the HTTP status when one came with
 * the failure.
 */
#pragma once

#include <QString>
#include <optional>
#include <stdexcept>

namespace tarnwick {

// How an HTTP request failed at the transport level, before any envelope was read.
enum class TransportErrorKind {
    ConnectionTimeout,
    SendTimeout,
    ReceiveTimeout,
    BadCertificate,
    BadResponse,
    Cancelled,
    ConnectionError,
    Unknown,
};

class TransportError : public std::runtime_error {
public:
    TransportError(TransportErrorKind kind, QString message, std::optional<int> status = {})
        : std::runtime_error(message.toStdString()),
          _kind(kind),
          _message(std::move(message)),
          _status(status) {}

    TransportErrorKind kind() const { return _kind; }
    const QString& message() const { return _message; }
    std::optional<int> status() const { return _status; }

private:
    TransportErrorKind _kind;
    QString _message;
    std::optional<int> _status;
};

}  // namespace tarnwick

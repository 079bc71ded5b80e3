/*
 * Defines the failure value handed back to callers: a kind plus a message for the user, with one
 * factory function per kind.
 */
#pragma once

#include <QString>

namespace tarnwick {

// What went wrong, as the user is told. Consumers read only `message`; the kind says
// where the failure came from.
enum class FailureKind {
    Network,
    Server,
    Auth,
    Validation,
    NotFound,
    Cache,
    Unknown,
};

QString failureKindName(FailureKind kind);

class Failure {
public:
    // Takes the message by value and moves it into the member.
    Failure(FailureKind kind, QString message) : _kind(kind), _message(std::move(message)) {}

    FailureKind kind() const { return _kind; }
    const QString& message() const { return _message; }

    // "NetworkFailure(message: ...)".
    QString toString() const;

    // The defaulted equality compares both kind and message, so two failures with the same text
    // but different kinds are not equal.
    friend bool operator==(const Failure&, const Failure&) = default;

private:
    FailureKind _kind;
    QString _message;
};

// Each factory only fixes the kind; none of them checks or changes the message.
inline Failure NetworkFailure(QString message) {
    return {FailureKind::Network, std::move(message)};
}
inline Failure ServerFailure(QString message) {
    return {FailureKind::Server, std::move(message)};
}
inline Failure AuthFailure(QString message) {
    return {FailureKind::Auth, std::move(message)};
}
inline Failure ValidationFailure(QString message) {
    return {FailureKind::Validation, std::move(message)};
}
inline Failure NotFoundFailure(QString message) {
    return {FailureKind::NotFound, std::move(message)};
}
inline Failure CacheFailure(QString message) {
    return {FailureKind::Cache, std::move(message)};
}
inline Failure UnknownFailure(QString message) {
    return {FailureKind::Unknown, std::move(message)};
}

}  // namespace tarnwick

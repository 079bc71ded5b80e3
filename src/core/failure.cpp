/*
 * Turns a failure into text for the log: the name of its kind, then its message in parentheses, as
 * in "AuthFailure(message: expired)".
 */
#include "failure.h"

namespace tarnwick {

QString failureKindName(FailureKind kind) {
    switch (kind) {
        case FailureKind::Network:
            return QStringLiteral("NetworkFailure");
        case FailureKind::Server:
            return QStringLiteral("ServerFailure");
        case FailureKind::Auth:
            return QStringLiteral("AuthFailure");
        case FailureKind::Validation:
            return QStringLiteral("ValidationFailure");
        case FailureKind::NotFound:
            return QStringLiteral("NotFoundFailure");
        case FailureKind::Cache:
            return QStringLiteral("CacheFailure");
        case FailureKind::Unknown:
            return QStringLiteral("UnknownFailure");
    }
    // Reached only for a value outside the named enumerators, such as one cast from an integer;
    // the switch covers every named kind.
    return QStringLiteral("Failure");
}

QString Failure::toString() const {
    return failureKindName(_kind) + QStringLiteral("(message: ") + _message + QLatin1Char(')');
}

}  // namespace tarnwick

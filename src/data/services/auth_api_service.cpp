#include "services/auth_api_service.h"

#include "services/api_error_message.h"

namespace tarnwick {

Failure AuthApiService::convertToFailure(qint64 code, const QString& message) {
    const QString text = message.isEmpty() ? ApiErrorMessage::getMessage(code) : message;
    switch (code) {
        case 1001:
        case 1002:
        case 1003:
        case 3002: return ValidationFailure(text);
        case 2001:
        case 2002:
        case 2003:
        case 3001:
        case 3003: return AuthFailure(text);
        default: return ServerFailure(text);
    }
}

}  // namespace tarnwick

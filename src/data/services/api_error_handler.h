#pragma once

#include <QString>

#include "failure.h"
#include "http/transport_error.h"

namespace tarnwick {

class ApiErrorHandler {
public:
    static Failure handleTransportError(const TransportError& error);
};

// Codes 2001–2003 are sign-in failures; any other code is a server failure that names it.
Failure convertCommonErrorCode(qint64 code, const QString& message);

}  // namespace tarnwick

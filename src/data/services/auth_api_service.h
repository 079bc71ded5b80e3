#pragma once

#include <QString>
#include <memory>

#include "failure.h"

namespace tarnwick {

class ApiClient;

// The authentication calls of the service.
class AuthApiService {
public:
    explicit AuthApiService(std::shared_ptr<ApiClient> client) : _client(std::move(client)) {}

    // The envelope's message when it has one, else the fixed text; the kind by code.
    static Failure convertToFailure(qint64 code, const QString& message);

private:
    std::shared_ptr<ApiClient> _client;
};

}  // namespace tarnwick

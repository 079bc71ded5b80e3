#pragma once

#include <QString>
#include <memory>

#include "failure.h"

namespace tarnwick {

class ApiClient;

// The user calls of the service: account details, contact binding and the personal library.
class UserApiService {
public:
    explicit UserApiService(std::shared_ptr<ApiClient> client) : _client(std::move(client)) {}

    // Mostly fixed texts; the envelope's message is used only for 9001–9003 and 429xx.
    static Failure convertToFailure(qint64 code, const QString& message);

    const std::shared_ptr<ApiClient>& client() const { return _client; }

private:
    std::shared_ptr<ApiClient> _client;
};

}  // namespace tarnwick

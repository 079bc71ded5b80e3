#pragma once

#include <memory>

namespace tarnwick {

class ApiClient;

// The image captcha call of the service.
class CaptchaApiService {
public:
    explicit CaptchaApiService(std::shared_ptr<ApiClient> client) : _client(std::move(client)) {}

    const std::shared_ptr<ApiClient>& client() const { return _client; }

private:
    std::shared_ptr<ApiClient> _client;
};

}  // namespace tarnwick

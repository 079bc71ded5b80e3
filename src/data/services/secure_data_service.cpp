#include "services/secure_data_service.h"

#include "platform/protected_store.h"

namespace tarnwick {

QCoro::Task<std::optional<QString>> SecureDataService::read(const QString& key) {
    co_return co_await _store->read(key);
}

QCoro::Task<> SecureDataService::write(const QString& key, const QString& value) {
    co_await _store->write(key, value);
}

QCoro::Task<> SecureDataService::remove(const QString& key) { co_await _store->remove(key); }

}  // namespace tarnwick

/*
 * Serves protected-store reads from a cache kept per key.
 */
#include "services/secure_data_service.h"

#include "platform/protected_store.h"

namespace tarnwick {

QCoro::Task<std::optional<QString>> SecureDataService::read(const QString& key) {
    // A cached nullopt, left by a removal or by reading a missing key, is also a hit and returns
    // without touching the store.
    if (const auto it = _cache.constFind(key); it != _cache.constEnd()) co_return *it;
    const QString k = key;  // the caller's reference may not outlive the suspension
    auto value = co_await _store->read(k);
    _cache.insert(k, value);
    co_return value;
}

QCoro::Task<> SecureDataService::write(const QString& key, const QString& value) {
    const QString k = key, v = value;
    // Dropped first so that a read during the write goes to the store. If the write throws, the
    // key stays uncached.
    _cache.remove(k);
    co_await _store->write(k, v);
    _cache.insert(k, v);
}

QCoro::Task<> SecureDataService::remove(const QString& key) {
    const QString k = key;
    _cache.remove(k);
    co_await _store->remove(k);
    _cache.insert(k, std::nullopt);
}

}  // namespace tarnwick

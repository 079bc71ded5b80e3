#pragma once

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <memory>
#include <optional>

namespace tarnwick {

class ProtectedStore;

// Key/value front of the platform's protected store, where every secret of the client lives.
// Errors of the store reach the caller unchanged. Values are cached after the first read and
// on every write, so a request does not cost a round trip to the keyring each time it needs the
// token; the store itself is written before the cache.
class SecureDataService {
public:
    explicit SecureDataService(std::shared_ptr<ProtectedStore> store) : _store(std::move(store)) {}

    QCoro::Task<std::optional<QString>> read(const QString& key);
    QCoro::Task<> write(const QString& key, const QString& value);
    QCoro::Task<> remove(const QString& key);

private:
    std::shared_ptr<ProtectedStore> _store;
    QHash<QString, std::optional<QString>> _cache;
};

}  // namespace tarnwick

#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

namespace tarnwick {

class ProtectedStore;

// Key/value front of the platform's protected store, where every secret of the client lives.
// Errors of the store reach the caller unchanged.
class SecureDataService {
public:
    explicit SecureDataService(std::shared_ptr<ProtectedStore> store) : _store(std::move(store)) {}

    QCoro::Task<std::optional<QString>> read(const QString& key);
    QCoro::Task<> write(const QString& key, const QString& value);
    QCoro::Task<> remove(const QString& key);

private:
    std::shared_ptr<ProtectedStore> _store;
};

}  // namespace tarnwick

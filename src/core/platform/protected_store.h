#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>
#include <stdexcept>

namespace tarnwick {

// An error reported by the platform's protected store (locked keyring, no backend, ...).
class ProtectedStoreError : public std::runtime_error {
public:
    explicit ProtectedStoreError(const QString& message)
        : std::runtime_error(message.toStdString()) {}
};

// The operating system's per-user store for secrets. Operations throw ProtectedStoreError
// when the store fails; a missing key is not an error.
class ProtectedStore {
public:
    virtual ~ProtectedStore() = default;
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    virtual QCoro::Task<> remove(QString key) = 0;
};

}  // namespace tarnwick

#pragma once

#include "platform/protected_store.h"

namespace tarnwick {

// The protected store through QtKeychain: the Secret Service on Linux, the Windows data
// protection API (CryptProtectData) on Windows. There is no plaintext fallback: when the
// backend fails, the operation throws.
class KeychainProtectedStore final : public ProtectedStore {
public:
    // `service` names the entries in the keyring; tests use their own.
    explicit KeychainProtectedStore(QString service = QStringLiteral("Tarnwick"));

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

private:
    QString _service;
};

}  // namespace tarnwick

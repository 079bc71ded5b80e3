#pragma once

#include <QCoroTask>
#include <QElapsedTimer>
#include <QMap>
#include <QString>
#include <optional>

#include "platform/protected_store.h"

namespace tarnwick::bench {

// Secrets in memory: the benchmarks measure the client, not the keyring.
class MemoryStore final : public ProtectedStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override {
        auto it = _values.find(key);
        co_return it == _values.end() ? std::nullopt : std::optional<QString>(*it);
    }
    QCoro::Task<> write(QString key, QString value) override {
        _values[key] = value;
        co_return;
    }
    QCoro::Task<> remove(QString key) override {
        _values.remove(key);
        co_return;
    }

private:
    QMap<QString, QString> _values;
};

namespace detail {
template <class T>
QCoro::Task<> store(QCoro::Task<T> task, std::optional<T>& out) {
    out = co_await std::move(task);
}
}  // namespace detail

// Runs a task to its end and returns its value (for values without a default constructor).
template <class T>
T wait(QCoro::Task<T> task) {
    std::optional<T> out;
    QCoro::waitFor(detail::store(std::move(task), out));
    return std::move(*out);
}

// Resident set size and its peak, in KiB, from /proc/self/status.
qint64 residentKiB();
qint64 peakResidentKiB();

}  // namespace tarnwick::bench

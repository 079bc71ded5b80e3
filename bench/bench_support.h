#pragma once

#include <QCoroTask>
#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QString>
#include <cstdio>
#include <memory>
#include <optional>

#include "platform/app_paths.h"
#include "platform/protected_store.h"

namespace tarnwick {
class ApiClient;
class TokenManager;
}  // namespace tarnwick

namespace tarnwick::bench {

// The assistants, launch scripts and temporary files in one folder of the benchmark's.
class FolderPaths final : public AppPaths {
public:
    explicit FolderPaths(QString dir) : _dir(std::move(dir)) {}
    QString executableDir() const override { return _dir; }
    QString tempDir() const override { return _dir; }
    QString logDir() const override { return _dir + QStringLiteral("/logs"); }

private:
    QString _dir;
};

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

// The local service as its own process on a free port, so it shares no threads with the client.
class ServiceProcess {
public:
    ~ServiceProcess();
    bool start(const QStringList& extraArguments);
    QString base;  // "http://127.0.0.1:<port>"

private:
    QProcess _process;
};

// An ApiClient signed in as a new account of the service at `base`; nothing when that fails.
struct SignedInClient {
    std::shared_ptr<ApiClient> client;
    std::shared_ptr<TokenManager> tokens;
    QString accessToken;
};
std::optional<SignedInClient> signIn(const QString& base);

// Resident set size and its peak, in KiB: /proc/self/status on Linux, the working set on
// Windows.
qint64 residentKiB();
qint64 peakResidentKiB();

// One line for a figure with a goal: "goal <what>: <value> (at most <limit>) ok|OVER"; true when
// the figure is over its goal. A benchmark exits non-zero when any of its figures is.
inline bool overGoal(const char* what, double value, double limit, int decimals = 2) {
    const bool over = !(value <= limit);
    std::printf("goal %s: %.*f (at most %.*f) %s\n", what, decimals, value, decimals, limit,
                over ? "OVER" : "ok");
    std::fflush(stdout);
    return over;
}

// CPU time of the whole process (every thread, user and system), in seconds.
double cpuSeconds();

}  // namespace tarnwick::bench

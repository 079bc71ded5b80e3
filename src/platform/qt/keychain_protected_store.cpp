/*
 * Reads, writes and removes text secrets in the system keyring under one service name, one key per
 * entry. Each operation builds a job, starts it and awaits its finished signal. A missing entry
 * counts as a normal result for read and remove, and any other error is thrown as
 * ProtectedStoreError.
 */
#include "keychain_protected_store.h"

#include <qt6keychain/keychain.h>
#include <QCoroSignal>
#include <memory>

namespace tarnwick {

namespace {
// Jobs are deleted later, never while the coroutine that awaits them may still be inside
// the finished signal.
struct LaterDeleter {
    // deleteLater defers deletion to the event loop, so the job outlives the signal emission that
    // resumed the coroutine.
    void operator()(QKeychain::Job* job) const { job->deleteLater(); }
};

template <class J>
std::unique_ptr<J, LaterDeleter> makeJob(const QString& service, const QString& key) {
    std::unique_ptr<J, LaterDeleter> job(new J(service));
    // The unique_ptr owns the job, so the keychain must not delete it on its own as well.
    job->setAutoDelete(false);
    // Without a working keyring the job fails instead of storing the secret somewhere else.
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

QCoro::Task<> run(QKeychain::Job* job) {
    job->start();
    // The start comes first and the await second. A job that finishes without delay still resumes
    // the coroutine, because the signal is delivered through the event loop.
    co_await qCoro(job, &QKeychain::Job::finished);
}

// What the user reads when the keyring refuses: which step, then the keyring's own words.
[[noreturn]] void fail(const QString& step, const QKeychain::Job& job) {
    throw ProtectedStoreError(QStringLiteral("无法访问系统密钥环（%1）: ").arg(step) +
                              job.errorString());
}
}  // namespace

KeychainProtectedStore::KeychainProtectedStore(QString service) : _service(std::move(service)) {}

QCoro::Task<std::optional<QString>> KeychainProtectedStore::read(QString key) {
    auto job = makeJob<QKeychain::ReadPasswordJob>(_service, key);
    co_await run(job.get());
    // An absent key reads as nullopt, not an error, so callers can tell "never stored" from a
    // keyring failure.
    if (job->error() == QKeychain::EntryNotFound) co_return std::nullopt;
    if (job->error() != QKeychain::NoError) fail(QStringLiteral("读取"), *job);
    co_return job->textData();
}

QCoro::Task<> KeychainProtectedStore::write(QString key, QString value) {
    auto job = makeJob<QKeychain::WritePasswordJob>(_service, key);
    job->setTextData(value);
    co_await run(job.get());
    if (job->error() != QKeychain::NoError) fail(QStringLiteral("写入"), *job);
}

QCoro::Task<> KeychainProtectedStore::remove(QString key) {
    auto job = makeJob<QKeychain::DeletePasswordJob>(_service, key);
    co_await run(job.get());
    // Removing a key that is not there succeeds quietly, so clearing twice is harmless.
    if (job->error() == QKeychain::EntryNotFound) co_return;
    if (job->error() != QKeychain::NoError) fail(QStringLiteral("删除"), *job);
}

}  // namespace tarnwick

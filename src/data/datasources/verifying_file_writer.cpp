#include "datasources/verifying_file_writer.h"

#include <QCryptographicHash>
#include <QSaveFile>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace tarnwick {

struct VerifyingFileWriter::Worker {
    enum class End { None, Finish, Discard };

    QString path;
    DownloadChecks checks;
    VerifyingFileWriter* owner = nullptr;  // guarded by `mutex`; nulled before the owner goes

    mutable std::mutex mutex;
    std::condition_variable wake;
    std::deque<QByteArray> queue;
    qint64 pending = 0;  // bytes in the queue
    End end = End::None;
    bool settled = false;
    QString failure;  // why a write failed; later buffers are refused
    VerificationOutcome outcome;
    std::thread thread;

    // Runs on the worker thread: the file and the digests live and die there.
    void run() {
        QSaveFile file(path);  // uncommitted, its temporary file goes with it
        QCryptographicHash md5(QCryptographicHash::Md5);
        QCryptographicHash sha256(QCryptographicHash::Sha256);
        const bool wantMd5 = checks.md5 && !checks.md5->isEmpty();
        const bool wantSha256 = checks.sha256 && !checks.sha256->isEmpty();
        qint64 written = 0;
        QString writeError;
        if (!file.open(QIODevice::WriteOnly)) writeError = file.errorString();
        for (;;) {
            QByteArray chunk;
            End ending = End::None;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [this] { return !queue.empty() || end != End::None; });
                if (end == End::Discard) {
                    queue.clear();
                    pending = 0;
                    ending = End::Discard;
                } else if (!queue.empty()) {
                    chunk = std::move(queue.front());
                    queue.pop_front();
                } else {
                    ending = end;
                }
            }
            if (ending != End::None) {
                VerificationOutcome result =
                    conclude(ending, file, md5, sha256, wantMd5, wantSha256, written, writeError);
                {
                    std::lock_guard lock(mutex);
                    outcome = std::move(result);
                    settled = true;
                }
                notifyOwner(0, true);
                return;
            }
            if (writeError.isEmpty()) {
                if (wantMd5) md5.addData(chunk);
                if (wantSha256) sha256.addData(chunk);
                if (file.write(chunk) != chunk.size()) writeError = file.errorString();
                written += chunk.size();
            }
            {
                std::lock_guard lock(mutex);
                pending -= chunk.size();
                failure = writeError;
            }
            notifyOwner(chunk.size(), false);
        }
    }

    VerificationOutcome conclude(End ending, QSaveFile& file, QCryptographicHash& md5,
                                 QCryptographicHash& sha256, bool wantMd5, bool wantSha256,
                                 qint64 written, const QString& writeError) const {
        using Kind = VerificationOutcome::Kind;
        VerificationOutcome r;
        r.actualSize = written;
        r.expectedSize = checks.expectedSize;
        const auto fail = [&file, &r](Kind kind) {
            file.cancelWriting();
            r.kind = kind;
            return r;
        };
        if (ending == End::Discard) return fail(Kind::WriteFailed);
        if (!writeError.isEmpty()) {
            r.error = writeError;
            return fail(Kind::WriteFailed);
        }
        if (checks.expectedSize > 0 && written != checks.expectedSize)
            return fail(Kind::SizeMismatch);
        if (wantSha256) {
            r.expected = *checks.sha256;
            r.actual = QString::fromLatin1(sha256.result().toHex());
            if (r.actual.compare(r.expected, Qt::CaseInsensitive) != 0)
                return fail(Kind::Sha256Mismatch);
        }
        if (wantMd5) {
            r.expected = *checks.md5;
            r.actual = QString::fromLatin1(md5.result().toHex());
            if (r.actual.compare(r.expected, Qt::CaseInsensitive) != 0)
                return fail(Kind::Md5Mismatch);
        }
        if (!file.commit()) {
            r.error = file.errorString();
            r.kind = Kind::WriteFailed;
            return r;
        }
        r.kind = Kind::Saved;
        return r;
    }

    // Tells the owner, on its own thread, that bytes left the queue or that the end is reached.
    void notifyOwner(qint64 bytes, bool done) {
        std::lock_guard lock(mutex);
        VerifyingFileWriter* target = owner;
        if (!target) return;
        // Queued with the writer as context: Qt drops the call if the writer is gone by then.
        QMetaObject::invokeMethod(
            target,
            [target, bytes, done] {
                if (bytes > 0) Q_EMIT target->bytesWritten(bytes);
                if (done) Q_EMIT target->settled();
            },
            Qt::QueuedConnection);
    }

    void close(End how) {
        {
            std::lock_guard lock(mutex);
            if (end == End::None || how == End::Discard) end = how;
        }
        wake.notify_one();
    }
};

VerifyingFileWriter::VerifyingFileWriter(QString path, DownloadChecks checks)
    : _worker(std::make_unique<Worker>()) {
    _worker->path = std::move(path);
    _worker->checks = std::move(checks);
    _worker->owner = this;
}

VerifyingFileWriter::~VerifyingFileWriter() {
    if (_worker->thread.joinable()) {
        {
            std::lock_guard lock(_worker->mutex);
            _worker->owner = nullptr;
        }
        _worker->close(Worker::End::Discard);
        _worker->thread.join();
    }
}

bool VerifyingFileWriter::start() {
    // The folder must be writable: find out here, where the caller can still say so plainly.
    QSaveFile probe(_worker->path);
    if (!probe.open(QIODevice::WriteOnly)) {
        setErrorString(probe.errorString());
        return false;
    }
    probe.cancelWriting();
    if (!QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
    _worker->thread = std::thread([worker = _worker.get()] { worker->run(); });
    return true;
}

void VerifyingFileWriter::finish() {
    _worker->close(Worker::End::Finish);
}

void VerifyingFileWriter::discard() {
    _worker->close(Worker::End::Discard);
}

bool VerifyingFileWriter::isSettled() const {
    std::lock_guard lock(_worker->mutex);
    return _worker->settled;
}

VerificationOutcome VerifyingFileWriter::outcome() const {
    std::lock_guard lock(_worker->mutex);
    return _worker->outcome;
}

qint64 VerifyingFileWriter::bytesToWrite() const {
    std::lock_guard lock(_worker->mutex);
    return _worker->pending;
}

qint64 VerifyingFileWriter::readData(char*, qint64) {
    return -1;
}

qint64 VerifyingFileWriter::writeData(const char* data, qint64 size) {
    {
        std::lock_guard lock(_worker->mutex);
        if (!_worker->failure.isEmpty()) {
            setErrorString(_worker->failure);
            return -1;
        }
        if (_worker->end != Worker::End::None) return -1;
        _worker->queue.emplace_back(data, size);
        _worker->pending += size;
    }
    _worker->wake.notify_one();
    return size;
}

}  // namespace tarnwick

/*
 * Turns the bytes written into this device on the owner's thread into a file saved through
 * QSaveFile and checked by size and by MD5 and SHA-256. writeData() copies each buffer once into a
 * shared Chunk and pushes it onto two queues. A writer thread and a digest thread each drain their
 * own queue, and the chunk's deleter returns the buffer to a spare pool once every holder has let
 * go. finish() or discard() sets the end under the mutex; the writer then waits for the digester's
 * hex results, and conclude() commits or cancels the file and stores the outcome. Progress and the
 * end reach the owner as queued calls to bytesWritten() and settled().
 */
#include "datasources/verifying_file_writer.h"

#include <QCryptographicHash>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace tarnwick {

namespace {
// At most this many freed buffers are kept for reuse; the deleter simply frees any beyond that.
constexpr size_t kSpareBuffers = 6;
using Chunk = std::shared_ptr<const QByteArray>;
}  // namespace

// Two threads work through every buffer: one writes it to the temporary file, the other feeds
// the digests, so a download costs the slower of the two rather than both. A buffer both are done
// with goes back to a small pool for the next writes: fresh large allocations would fault in new
// pages for every megabyte.
struct VerifyingFileWriter::Worker {
    // None while buffers may still come; Finish lets both queues drain and then checks; Discard
    // makes next() return nothing at once and conclude() cancel the file.
    enum class End { None, Finish, Discard };

    QString path;
    DownloadChecks checks;
    bool wantMd5 = false;
    bool wantSha256 = false;

    mutable std::mutex mutex;
    std::condition_variable wake;
    // Read under the mutex by notifyOwner(), so once the destructor nulls it no further call is
    // queued.
    VerifyingFileWriter* owner = nullptr;  // nulled before the owner goes
    std::vector<QByteArray> spare;  // before the queues: their buffers return here as they go
    std::deque<Chunk> toWrite;
    std::deque<Chunk> toDigest;
    // Bytes pushed but not yet released by each thread. bytesToWrite() reports the larger: with 3
    // MiB queued, 1 MiB written and 2 MiB digested, that is 2 MiB.
    qint64 pendingWrite = 0;
    qint64 pendingDigest = 0;
    End end = End::None;
    // Set only after the hex strings are stored; the writer waits on it so conclude() reads
    // finished digests.
    bool digestsDone = false;
    QString md5Hex;
    QString sha256Hex;
    QString failure;  // why a write failed; later buffers are refused
    // True once `outcome` holds the final result; isSettled() and outcome() read both under the
    // mutex.
    bool settled = false;
    VerificationOutcome outcome;
    std::thread writer;
    std::thread digester;

    Chunk wrap(QByteArray bytes) {
        // The deleter runs on whichever thread drops the last reference, so it takes the mutex. It
        // moves the storage into the pool before deleting the emptied object, and the const_cast
        // is sound because the object was created non-const.
        return Chunk(new QByteArray(std::move(bytes)), [this](const QByteArray* b) {
            {
                std::lock_guard lock(mutex);
                if (spare.size() < kSpareBuffers)
                    spare.push_back(std::move(*const_cast<QByteArray*>(b)));
            }
            delete b;
        });
    }

    // Waits for the next buffer of `queue`; nothing when the end has come and the queue is
    // empty, or at once on a discard.
    Chunk next(std::deque<Chunk>& queue) {
        std::unique_lock lock(mutex);
        wake.wait(lock, [&] { return !queue.empty() || end != End::None; });
        // On Finish a queue with chunks keeps being drained and only an empty one ends the loop;
        // on Discard the chunks left queued stay there until the worker is destroyed.
        if (end == End::Discard || queue.empty()) return nullptr;
        Chunk c = std::move(queue.front());
        queue.pop_front();
        return c;
    }

    void digestLoop() {
        QCryptographicHash md5(QCryptographicHash::Md5);
        QCryptographicHash sha256(QCryptographicHash::Sha256);
        while (Chunk c = next(toDigest)) {
            if (wantMd5) md5.addData(*c);
            if (wantSha256) sha256.addData(*c);
            const qint64 taken = c->size();
            // The reference is dropped outside the lock: the deleter locks the same non-recursive
            // mutex, so releasing it inside would deadlock.
            c.reset();
            {
                std::lock_guard lock(mutex);
                pendingDigest -= taken;
            }
            // Both threads report each buffer, so bytesWritten() fires twice per buffer written,
            // once for each queue.
            notifyOwner(taken, false);
        }
        {
            std::lock_guard lock(mutex);
            if (wantMd5) md5Hex = QString::fromLatin1(md5.result().toHex());
            if (wantSha256) sha256Hex = QString::fromLatin1(sha256.result().toHex());
            digestsDone = true;
        }
        // Wakes the writer, which waits on `digestsDone` before it concludes.
        wake.notify_all();
    }

    // The file lives and dies on this thread.
    void writeLoop() {
        QSaveFile file(path);  // uncommitted, its temporary file goes with it
        QString writeError;
        qint64 written = 0;
        // A failed open does not stop the loop: the queue still drains, so the pending count falls
        // to zero and writeData() refuses later buffers through `failure`.
        if (!file.open(QIODevice::WriteOnly)) writeError = describeFileError(file);
        while (Chunk c = next(toWrite)) {
            if (writeError.isEmpty()) {
                if (file.write(*c) != c->size()) writeError = describeFileError(file);
                written += c->size();
            }
            const qint64 taken = c->size();
            c.reset();
            {
                std::lock_guard lock(mutex);
                pendingWrite -= taken;
                // Copied after every chunk, so the next writeData() call can set errorString() and
                // return -1.
                failure = writeError;
            }
            notifyOwner(taken, false);
        }
        End ending;
        {
            std::unique_lock lock(mutex);
            // The loop above ends only once `end` has left None, so `ending` here is Finish or
            // Discard.
            wake.wait(lock, [this] { return digestsDone; });
            ending = end;
        }
        VerificationOutcome result = conclude(ending, file, written, writeError);
        {
            std::lock_guard lock(mutex);
            outcome = std::move(result);
            settled = true;
        }
        notifyOwner(0, true);
    }

    VerificationOutcome conclude(End ending, QSaveFile& file, qint64 written,
                                 const QString& writeError) {
        using Kind = VerificationOutcome::Kind;
        // Checks run in order (discard, write error, size, SHA-256, MD5, commit), and the first
        // failure wins. With expectedSize 1000 and 998 written, the result is SizeMismatch with
        // actualSize 998, whatever the digests say. When every check passes, expected and actual
        // hold the MD5 pair.
        VerificationOutcome r;
        r.actualSize = written;
        r.expectedSize = checks.expectedSize;
        const auto fail = [&file, &r](Kind kind) {
            // Cancelling drops the temporary file, so the earlier file at `path` stays as it was.
            file.cancelWriting();
            r.kind = kind;
            return r;
        };
        // A discard yields WriteFailed with an empty error text.
        if (ending == End::Discard) return fail(Kind::WriteFailed);
        if (!writeError.isEmpty()) {
            r.error = writeError;
            return fail(Kind::WriteFailed);
        }
        // An expected size of zero or less skips the size check.
        if (checks.expectedSize > 0 && written != checks.expectedSize)
            return fail(Kind::SizeMismatch);
        std::lock_guard lock(mutex);  // the digests' results
        if (wantSha256) {
            // The dereference holds because wantSha256 is true only when the value is present and
            // non-empty.
            r.expected = *checks.sha256;
            r.actual = sha256Hex;
            // Compared case-insensitively, so uppercase hex from the server matches toHex()'s
            // lowercase.
            if (r.actual.compare(r.expected, Qt::CaseInsensitive) != 0)
                return fail(Kind::Sha256Mismatch);
        }
        if (wantMd5) {
            r.expected = *checks.md5;
            r.actual = md5Hex;
            if (r.actual.compare(r.expected, Qt::CaseInsensitive) != 0)
                return fail(Kind::Md5Mismatch);
        }
        if (!file.commit()) {
            r.error = describeFileError(file);
            r.kind = Kind::WriteFailed;
            return r;
        }
        r.kind = Kind::Saved;
        return r;
    }

    // Tells the owner, on its own thread, that bytes left a queue or that the end is reached.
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
            // A second Finish, or a Finish after Discard, changes nothing. A Discard replaces a
            // Finish, but conclude() only sees it if it comes before the writer reads `end`.
            if (end == End::None || how == End::Discard) end = how;
        }
        wake.notify_all();
    }
};

QString VerifyingFileWriter::describeFileError(const QFileDevice& file) {
    const QString system = file.errorString();
    // QFileDevice gives only text, so the cause is found by comparing that text with the system's
    // text for each error code.
    const auto is = [&system](int code) { return system == qt_error_string(code); };
#ifdef Q_OS_WIN
    if (is(ERROR_DISK_FULL) || is(ERROR_HANDLE_DISK_FULL)) return QStringLiteral("磁盘空间不足");
    if (is(ERROR_ACCESS_DENIED) || is(ERROR_WRITE_PROTECT))
        return QStringLiteral("没有写入权限（文件夹只读或受保护）");
#endif
#ifdef EDQUOT
    if (is(EDQUOT)) return QStringLiteral("磁盘空间不足");
#endif
    if (is(ENOSPC)) return QStringLiteral("磁盘空间不足");
    // PermissionsError catches refusals whose text matches none of the codes above.
    if (is(EACCES) || is(EPERM) || is(EROFS) || file.error() == QFileDevice::PermissionsError)
        return QStringLiteral("没有写入权限（文件夹只读或受保护）");
    return QStringLiteral("无法写入文件");
}

VerifyingFileWriter::VerifyingFileWriter(QString path, DownloadChecks checks)
    : _worker(std::make_unique<Worker>()) {
    _worker->path = std::move(path);
    // An empty digest counts as not asked for, which is what lets conclude() dereference
    // checks.md5 and checks.sha256 only when set.
    _worker->wantMd5 = checks.md5 && !checks.md5->isEmpty();
    _worker->wantSha256 = checks.sha256 && !checks.sha256->isEmpty();
    _worker->checks = std::move(checks);
    _worker->owner = this;
}

VerifyingFileWriter::~VerifyingFileWriter() {
    // Not joinable means start() never launched the threads, so there is nothing to stop.
    if (!_worker->writer.joinable()) return;
    {
        std::lock_guard lock(_worker->mutex);
        // Nulled before the close so that no call is queued toward the object after this point.
        _worker->owner = nullptr;
    }
    // Discard rather than Finish, so a writer that has not yet read `end` cancels the file instead
    // of committing it.
    _worker->close(Worker::End::Discard);
    _worker->writer.join();
    // Both threads hold the raw worker pointer, so they are joined before `_worker` is freed.
    _worker->digester.join();
}

bool VerifyingFileWriter::start() {
    // The folder must be writable: find out here, where the caller can still say so plainly.
    QSaveFile probe(_worker->path);
    if (!probe.open(QIODevice::WriteOnly)) {
        setErrorString(describeFileError(probe));
        return false;
    }
    probe.cancelWriting();
    // Unbuffered, so every write() reaches writeData() at once instead of waiting in QIODevice's
    // buffer.
    if (!QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
    Worker* worker = _worker.get();
    _worker->digester = std::thread([worker] { worker->digestLoop(); });
    _worker->writer = std::thread([worker] { worker->writeLoop(); });
    return true;
}

void VerifyingFileWriter::finish() {
    // Returns at once; the result arrives with settled() and outcome().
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
    return std::max(_worker->pendingWrite, _worker->pendingDigest);
}

qint64 VerifyingFileWriter::readData(char*, qint64) {
    // Reading always fails: the device only writes.
    return -1;
}

qint64 VerifyingFileWriter::writeData(const char* data, qint64 size) {
    QByteArray buffer;
    {
        std::lock_guard lock(_worker->mutex);
        // The worker's failure is checked first, so errorString() carries its cause.
        if (!_worker->failure.isEmpty()) {
            setErrorString(_worker->failure);
            return -1;
        }
        // After finish() or discard() no more buffers are taken.
        if (_worker->end != Worker::End::None) return -1;
        if (!_worker->spare.empty()) {
            buffer = std::move(_worker->spare.back());
            _worker->spare.pop_back();
        }
    }
    // A reused buffer keeps its allocation, so the resize needs no new memory when the size fits.
    buffer.resize(size);
    std::memcpy(buffer.data(), data, size_t(size));
    const Chunk chunk = _worker->wrap(std::move(buffer));
    {
        std::lock_guard lock(_worker->mutex);
        // The same chunk goes onto both queues; its use count keeps it alive until both threads
        // and this local copy have released it.
        _worker->toWrite.push_back(chunk);
        _worker->toDigest.push_back(chunk);
        _worker->pendingWrite += size;
        _worker->pendingDigest += size;
    }
    _worker->wake.notify_all();
    // The full size is always reported; a later write failure shows only on the next call.
    return size;
}

}  // namespace tarnwick

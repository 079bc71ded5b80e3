#include "downloads/verifying_file_writer.h"

#include <QFile>
#include <QSaveFile>
#include <QSysInfo>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "md5.h"
#include "sha256.h"

namespace tarnwick {

namespace {
// A buffer at least this large has its SHA-256 worked out on a thread of its own while this one
// does its MD5 (a thread's start costs far less than hashing that many bytes).
constexpr qsizetype kSideDigestBytes = 256 << 10;
constexpr size_t kSpareBuffers = 6;
// The journal follows the file every so many bytes or seconds, and as soon as it learns the
// file's validator, so that a crash or a client that quits without a word loses little.
constexpr qint64 kJournalEveryBytes = 8 << 20;
constexpr auto kJournalEvery = std::chrono::seconds(1);
// How long a verified file may be held by another program (a virus scanner looking at the new
// file) before its rename counts as failed: pauses of 0.1, 0.2, 0.4, 0.8, 1.6 s, then 2 s, about
// ten seconds in all.
constexpr int kReleaseWaitMs = 10000;
using Chunk = std::shared_ptr<const QByteArray>;

std::filesystem::path fsPath(const QString& path) {
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

void removeQuietly(const QString& path) {
    if (QFile::exists(path)) QFile::remove(path);
}

// Waits until what was written to `file` is on the disk itself, not only in the system's cache.
bool flushToDisk(QFile& file) {
    const int handle = file.handle();
    if (handle < 0) return false;
#ifdef Q_OS_WIN
    return ::_commit(handle) == 0;
#else
    return ::fsync(handle) == 0;
#endif
}
}  // namespace

// Two threads work through every buffer: one writes it to the partial file, the other feeds the
// digests, so a download costs the slower of the two rather than both. A buffer both are done
// with goes back to a small pool for the next writes: fresh large allocations would fault in new
// pages for every megabyte.
struct VerifyingFileWriter::Worker {
    enum class End { None, Finish, Keep, Discard };

    QString path;
    QString partial;
    DownloadChecks checks;
    qint64 resumeFrom = 0;
    const Chunk restartMark = std::make_shared<const QByteArray>();

    mutable std::mutex mutex;
    std::condition_variable wake;
    VerifyingFileWriter* owner = nullptr;  // nulled before the owner goes
    DownloadJournal journal;
    bool journalChanged = false;
    std::vector<QByteArray> spare;  // before the queues: their buffers return here as they go
    std::deque<Chunk> toWrite;
    std::deque<Chunk> toDigest;
    qint64 pendingWrite = 0;
    qint64 pendingDigest = 0;
    End end = End::None;
    bool digestsDone = false;
    QString md5Hex;
    QString sha256Hex;
    // The digests' states when they ended (base64; empty: not computed or not saveable) and the
    // bytes they cover: what a kept partial file saves for the next run.
    QString md5State;
    QString sha256State;
    qint64 digested = 0;
    // Set once the digest thread has looked at the saved state: the partial file may change
    // only after that.
    bool prefixDecided = false;
    qint64 prefixRead = 0;
    QString failure;  // why a write failed; later buffers are refused
    bool settled = false;
    VerificationOutcome outcome;
    std::thread writer;
    std::thread digester;

    // The digests computed, fixed at the start: a later change of the checks may ask for a
    // digest that was not computed, and then fails rather than passes unchecked.
    bool computeMd5 = false;
    bool computeSha256 = false;
    bool wantMd5() const { return checks.md5 && !checks.md5->isEmpty(); }
    bool wantSha256() const { return checks.sha256 && !checks.sha256->isEmpty(); }

    Chunk wrap(QByteArray bytes) {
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
        if (end == End::Discard || queue.empty()) return nullptr;
        Chunk c = std::move(queue.front());
        queue.pop_front();
        return c;
    }

    // The digests' state a stopped run saved, when it covers exactly the kept part and the
    // partial file still looks as it did then. Read once: the file changes from here on.
    bool takeUpSavedState(Md5& md5, Sha256& sha256) {
        const std::optional<DigestSnapshot> saved = DigestSnapshot::read(path);
        removeQuietly(DigestSnapshot::path(path));
        if (!computeMd5 && !computeSha256) return false;
        if (!saved || saved->bytes != resumeFrom || !saved->matches(partial)) return false;
        const auto restore = [this](auto& digest, const QString& state) {
            return digest.restoreState(QByteArray::fromBase64(state.toLatin1())) &&
                   digest.length() == std::uint64_t(resumeFrom);
        };
        if ((computeMd5 && !restore(md5, saved->md5)) ||
            (computeSha256 && !restore(sha256, saved->sha256))) {
            md5.reset();
            sha256.reset();
            return false;
        }
        return true;
    }

    void digestLoop() {
        Md5 md5;
        Sha256 sha256;  // the processor's SHA instructions where it has them
        // Both digests of a large buffer side by side; one after the other where a thread
        // cannot be had.
        const auto digest = [&](QByteArrayView bytes) {
            if (computeMd5 && computeSha256 && bytes.size() >= kSideDigestBytes) {
                std::future<void> side;
                try {
                    side =
                        std::async(std::launch::async, [&sha256, bytes] { sha256.addData(bytes); });
                } catch (const std::system_error&) {
                    sha256.addData(bytes);
                }
                md5.addData(bytes);
                if (side.valid()) side.get();
                return;
            }
            if (computeMd5) md5.addData(bytes);
            if (computeSha256) sha256.addData(bytes);
        };
        bool restored = false;
        if (resumeFrom > 0)
            restored = takeUpSavedState(md5, sha256);
        else
            removeQuietly(DigestSnapshot::path(path));  // of bytes that are no longer kept
        {
            std::lock_guard lock(mutex);
            prefixDecided = true;
        }
        wake.notify_all();
        if (resumeFrom > 0 && !restored) {
            // The bytes of an earlier run: read once, here, while the transfer already runs.
            QFile earlier(partial);
            qint64 read = 0;
            if (earlier.open(QIODevice::ReadOnly)) {
                QByteArray block(1 << 20, Qt::Uninitialized);
                while (read < resumeFrom) {
                    const qint64 n = earlier.read(
                        block.data(), std::min<qint64>(block.size(), resumeFrom - read));
                    if (n <= 0) break;
                    digest(QByteArrayView(block.constData(), n));
                    read += n;
                }
            }
            std::lock_guard lock(mutex);
            prefixRead = read;
        }
        while (Chunk c = next(toDigest)) {
            if (c == restartMark) {
                md5.reset();
                sha256.reset();
                continue;
            }
            digest(*c);
            const qint64 taken = c->size();
            c.reset();
            {
                std::lock_guard lock(mutex);
                pendingDigest -= taken;
            }
            notifyOwner(taken, false);
        }
        {
            std::lock_guard lock(mutex);
            if (computeMd5) md5Hex = QString::fromLatin1(md5.result().toHex());
            if (computeSha256) sha256Hex = QString::fromLatin1(sha256.result().toHex());
            if (computeMd5) md5State = QString::fromLatin1(md5.saveState().toBase64());
            if (computeSha256) sha256State = QString::fromLatin1(sha256.saveState().toBase64());
            digested = qint64(computeMd5 ? md5.length() : sha256.length());
            digestsDone = true;
        }
        wake.notify_all();
    }

    void writeJournal(qint64 written) {
        DownloadJournal j;
        {
            std::lock_guard lock(mutex);
            j = journal;
        }
        j.bytesWritten = written;
        if (j.validator.isEmpty()) return;  // nothing a later try could resume against
        QSaveFile file(DownloadJournal::journalPath(path));
        if (file.open(QIODevice::WriteOnly)) {
            file.write(j.toBytes());
            file.commit();
        }
    }

    // The digests' state beside a kept partial file of `written` bytes: the next run goes on
    // from there.
    void saveDigestState(qint64 written) {
        QString md5Saved, sha256Saved;
        qint64 covered = 0;
        {
            std::lock_guard lock(mutex);
            md5Saved = md5State;
            sha256Saved = sha256State;
            covered = digested;
        }
        if ((!computeMd5 && !computeSha256) || (computeMd5 && md5Saved.isEmpty()) ||
            (computeSha256 && sha256Saved.isEmpty()) || covered != written)
            return;
        const std::optional<DigestSnapshot> snapshot =
            DigestSnapshot::describe(partial, md5Saved, sha256Saved);
        if (!snapshot || snapshot->bytes != written) return;
        QSaveFile file(DigestSnapshot::path(path));
        if (file.open(QIODevice::WriteOnly)) {
            file.write(snapshot->toBytes());
            file.commit();
        }
    }

    // The file lives and dies on this thread.
    void writeLoop() {
        {
            std::unique_lock lock(mutex);
            wake.wait(lock, [this] { return prefixDecided; });
        }
        QFile file(partial);
        QString writeError;
        qint64 written = resumeFrom;
        qint64 journalled = written;
        auto journalledAt = std::chrono::steady_clock::now();
        // Unbuffered: the buffers are large already, and a failed write names its cause.
        if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered) ||
            (file.size() != resumeFrom && !file.resize(resumeFrom)) ||
            (file.pos() != resumeFrom && !file.seek(resumeFrom)))
            writeError = describeFileError(file);
        while (Chunk c = next(toWrite)) {
            if (c == restartMark) {
                if (writeError.isEmpty() && (!file.resize(0) || !file.seek(0)))
                    writeError = describeFileError(file);
                written = journalled = 0;
                continue;
            }
            if (writeError.isEmpty()) {
                if (file.write(*c) != c->size()) writeError = describeFileError(file);
                written += c->size();
            }
            const qint64 taken = c->size();
            c.reset();
            {
                std::lock_guard lock(mutex);
                pendingWrite -= taken;
                failure = writeError;
            }
            bool changed = false;
            {
                std::lock_guard lock(mutex);
                changed = journalChanged;
                journalChanged = false;
            }
            const auto now = std::chrono::steady_clock::now();
            if (writeError.isEmpty() && (changed || written - journalled >= kJournalEveryBytes ||
                                         now - journalledAt >= kJournalEvery)) {
                writeJournal(written);
                journalled = written;
                journalledAt = now;
            }
            notifyOwner(taken, false);
        }
        End ending;
        {
            std::unique_lock lock(mutex);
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

    void dropFiles(QFile& file) {
        file.close();
        removeQuietly(partial);
        removeQuietly(DownloadJournal::journalPath(path));
        removeQuietly(DigestSnapshot::path(path));
    }

    VerificationOutcome conclude(End ending, QFile& file, qint64 written,
                                 const QString& writeError) {
        using Kind = VerificationOutcome::Kind;
        VerificationOutcome r;
        r.actualSize = written;
        r.expectedSize = checks.expectedSize;
        const auto fail = [this, &file, &r](Kind kind) {
            dropFiles(file);
            r.kind = kind;
            return r;
        };
        if (ending == End::Discard) return fail(Kind::WriteFailed);
        if (!writeError.isEmpty()) {
            // A full disk or a folder that takes no more: the space goes back to the user.
            r.error = writeError;
            return fail(Kind::WriteFailed);
        }
        if (ending == End::Keep) {
            bool resumable = false;
            {
                std::lock_guard lock(mutex);
                resumable = !journal.validator.isEmpty();
            }
            // Nothing worth a resume, or nothing to resume against (the server gave no
            // validator, so a later answer could not be told from another file's).
            if (written == 0 || !resumable) return fail(Kind::Kept);
            file.flush();
            // The digests' state may be taken up only while the kept bytes are what it covers,
            // also after a crash of the system: within one boot its cache holds them (the state
            // names the boot), where boots cannot be told apart they go to the disk first.
            const bool lasting = !QSysInfo::bootUniqueId().isEmpty() || flushToDisk(file);
            file.close();
            writeJournal(written);
            if (lasting) saveDigestState(written);
            r.kind = Kind::Kept;
            return r;
        }
        if (checks.expectedSize > 0 && written != checks.expectedSize)
            return fail(Kind::SizeMismatch);
        {
            std::lock_guard lock(mutex);  // the digests' results
            if (wantSha256()) {
                r.expected = *checks.sha256;
                r.actual = sha256Hex;
                if (r.actual.compare(r.expected, Qt::CaseInsensitive) != 0)
                    return fail(Kind::Sha256Mismatch);
            }
            if (wantMd5()) {
                r.expected = *checks.md5;
                r.actual = md5Hex;
                if (r.actual.compare(r.expected, Qt::CaseInsensitive) != 0)
                    return fail(Kind::Md5Mismatch);
            }
        }
        if (!file.flush()) {
            r.error = describeFileError(file);
            return fail(Kind::WriteFailed);
        }
        file.close();
        if (const std::error_code e = commit(); e) {
            // Verified bytes are kept: the next attempt finds them whole and only renames.
            writeJournal(written);
            r.error = e == std::errc::permission_denied
                          ? QStringLiteral("没有写入权限（文件夹只读或受保护）")
                          : QStringLiteral("无法保存文件");
            r.kind = Kind::WriteFailed;
            return r;
        }
        removeQuietly(DownloadJournal::journalPath(path));
        {
            std::lock_guard lock(mutex);
            r.md5 = md5Hex;
            r.sha256 = sha256Hex;
        }
        r.kind = Kind::Saved;
        return r;
    }

    // The verified partial file takes the target's name, replacing an earlier file in one step.
    // A file held by another program is waited for.
    std::error_code commit() {
        std::error_code e;
        int waited = 0;
        for (int pause = 100;; pause = std::min(pause * 2, 2000)) {
            std::filesystem::rename(fsPath(partial), fsPath(path), e);
            if (!e || !isHeldByAnotherProgram(e) || waited >= kReleaseWaitMs) return e;
            if (waited == 0) notifyWaiting();
            std::this_thread::sleep_for(std::chrono::milliseconds(pause));
            waited += pause;
            std::lock_guard lock(mutex);
            if (owner == nullptr) return e;  // the owner went: no waiting on its behalf
        }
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

    void notifyWaiting() {
        std::lock_guard lock(mutex);
        VerifyingFileWriter* target = owner;
        if (!target) return;
        QMetaObject::invokeMethod(
            target, [target] { Q_EMIT target->waitingForRelease(); }, Qt::QueuedConnection);
    }

    void close(End how) {
        {
            std::lock_guard lock(mutex);
            if (end == End::None || how == End::Discard) end = how;
        }
        wake.notify_all();
    }
};

QString VerifyingFileWriter::describeFileError(const QFileDevice& file) {
    const QString system = file.errorString();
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
    if (is(EACCES) || is(EPERM) || is(EROFS) || file.error() == QFileDevice::PermissionsError)
        return QStringLiteral("没有写入权限（文件夹只读或受保护）");
    return QStringLiteral("无法写入文件");
}

bool VerifyingFileWriter::isHeldByAnotherProgram(const std::error_code& error) {
#ifdef Q_OS_WIN
    // A scanner that opened the new file without sharing its deletion makes a rename of it, or
    // over the earlier file, fail while it reads: a sharing or lock violation, or access denied.
    // The runtime's rename reports access denied as EACCES and every other failure as EIO.
    if (error.category() == std::system_category())
        return error.value() == ERROR_SHARING_VIOLATION || error.value() == ERROR_LOCK_VIOLATION ||
               error.value() == ERROR_ACCESS_DENIED;
    if (error == std::errc::permission_denied || error == std::errc::io_error) return true;
#endif
    return error == std::errc::device_or_resource_busy || error == std::errc::text_file_busy;
}

VerifyingFileWriter::VerifyingFileWriter(QString path, DownloadChecks checks)
    : _worker(std::make_unique<Worker>()) {
    _worker->path = std::move(path);
    _worker->partial = DownloadJournal::partialPath(_worker->path);
    _worker->computeMd5 = checks.md5 && !checks.md5->isEmpty();
    _worker->computeSha256 = checks.sha256 && !checks.sha256->isEmpty();
    _worker->checks = std::move(checks);
    _worker->owner = this;
}

VerifyingFileWriter::~VerifyingFileWriter() {
    if (!_worker->writer.joinable()) return;
    {
        std::lock_guard lock(_worker->mutex);
        _worker->owner = nullptr;
    }
    // Ended without a word (the client quits mid-download): what arrived stays for a resume.
    _worker->close(Worker::End::Keep);
    _worker->writer.join();
    _worker->digester.join();
}

void VerifyingFileWriter::alsoComputeSha256() {
    _worker->computeSha256 = true;
}

bool VerifyingFileWriter::start(qint64 resumeFrom) {
    // The folder must take a file: find out here, where the caller can still say so plainly.
    QFile probe(_worker->partial);
    const bool existed = probe.exists();
    if (!probe.open(QIODevice::ReadWrite)) {
        setErrorString(describeFileError(probe));
        return false;
    }
    probe.close();
    if (!existed && resumeFrom > 0) resumeFrom = 0;
    if (!QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
    _worker->resumeFrom = std::max<qint64>(0, resumeFrom);
    _accepted = _worker->resumeFrom;
    Worker* worker = _worker.get();
    _worker->digester = std::thread([worker] { worker->digestLoop(); });
    _worker->writer = std::thread([worker] { worker->writeLoop(); });
    return true;
}

void VerifyingFileWriter::setJournal(const DownloadJournal& journal) {
    std::lock_guard lock(_worker->mutex);
    _worker->journalChanged = _worker->journalChanged || !(_worker->journal == journal);
    _worker->journal = journal;
}

void VerifyingFileWriter::restart() {
    {
        std::lock_guard lock(_worker->mutex);
        if (_worker->end != Worker::End::None) return;
        _worker->toWrite.push_back(_worker->restartMark);
        _worker->toDigest.push_back(_worker->restartMark);
    }
    _accepted = 0;
    _worker->wake.notify_all();
}

void VerifyingFileWriter::setChecks(const DownloadChecks& checks) {
    std::lock_guard lock(_worker->mutex);
    _worker->checks = checks;
}

bool VerifyingFileWriter::hasFailed() const {
    std::lock_guard lock(_worker->mutex);
    return !_worker->failure.isEmpty();
}

void VerifyingFileWriter::finish() {
    _worker->close(Worker::End::Finish);
}

void VerifyingFileWriter::keep() {
    _worker->close(Worker::End::Keep);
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

qint64 VerifyingFileWriter::prefixBytesRead() const {
    std::lock_guard lock(_worker->mutex);
    return _worker->prefixRead;
}

qint64 VerifyingFileWriter::bytesToWrite() const {
    std::lock_guard lock(_worker->mutex);
    return std::max(_worker->pendingWrite, _worker->pendingDigest);
}

qint64 VerifyingFileWriter::readData(char*, qint64) {
    return -1;
}

qint64 VerifyingFileWriter::writeData(const char* data, qint64 size) {
    QByteArray buffer;
    {
        std::lock_guard lock(_worker->mutex);
        if (!_worker->failure.isEmpty()) {
            setErrorString(_worker->failure);
            return -1;
        }
        if (_worker->end != Worker::End::None) return -1;
        if (!_worker->spare.empty()) {
            buffer = std::move(_worker->spare.back());
            _worker->spare.pop_back();
        }
    }
    buffer.resize(size);
    std::memcpy(buffer.data(), data, size_t(size));
    const Chunk chunk = _worker->wrap(std::move(buffer));
    {
        std::lock_guard lock(_worker->mutex);
        _worker->toWrite.push_back(chunk);
        _worker->toDigest.push_back(chunk);
        _worker->pendingWrite += size;
        _worker->pendingDigest += size;
    }
    _accepted += size;
    _worker->wake.notify_all();
    return size;
}

}  // namespace tarnwick

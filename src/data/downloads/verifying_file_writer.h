#pragma once

#include <QFileDevice>
#include <QIODevice>
#include <QString>
#include <memory>
#include <optional>
#include <system_error>

#include "downloads/download_journal.h"
#include "downloads/download_request.h"

namespace tarnwick {

// Why a verified file was not given its name, with what was expected and found.
struct VerificationOutcome {
    // Kept: the transfer stopped before the end; the partial file and its journal stay.
    enum class Kind { Saved, SizeMismatch, Sha256Mismatch, Md5Mismatch, WriteFailed, Kept };
    Kind kind = Kind::Saved;
    qint64 expectedSize = 0;
    qint64 actualSize = 0;
    QString expected;  // the digest asked for
    QString actual;    // the digest found
    QString error;     // the file system's words for a failed write or commit
    // A saved file's digests, as far as they were computed (lower-case hexadecimal).
    QString md5{};
    QString sha256{};
};

// A write-only sequential device for one download, which may take several transfers. Every
// buffer written is copied into a bounded queue and handed to two worker threads: one appends it
// to the partial file beside `path` (DownloadJournal::partialPath), the other feeds the asked-for
// digests; the UI thread only copies. `bytesToWrite()` is what waits in the queue and
// `bytesWritten()` fires on the owner's thread as the workers get through it, so a reader can
// hold back while the queue is full.
//
// The digests run over the whole file: a writer that starts on a partial file left by an earlier
// run goes on from the digests' state that run saved beside it (DigestSnapshot) when it covers
// exactly the kept bytes and the file still looks as it did; otherwise it reads that prefix once
// into them on the digest thread. Bytes of later transfers are added as they come; `restart()`
// starts the file and the digests over (the server sent the file from its beginning).
//
// `finish()` checks size and digests on the worker and gives the file its name only when all
// pass (waiting, up to about ten seconds, while another program such as a virus scanner holds
// the file); a failed check removes the partial file. `keep()`, and the destructor, leave the
// partial file with its journal and the digests' state for a later resume; `discard()` removes
// them. The earlier file
// at `path` stays untouched unless the new one replaces it whole.
class VerifyingFileWriter : public QIODevice {
    Q_OBJECT
public:
    VerifyingFileWriter(QString path, DownloadChecks checks);
    ~VerifyingFileWriter() override;

    // A failed file operation in the user's words: a full disk and a folder that takes no files
    // say so; the system's own text (often English) is not shown.
    static QString describeFileError(const QFileDevice& file);
    // Whether a failed rename means another program may hold the file for a while (on Windows a
    // sharing or lock violation or access denied, which the folder's own rights cannot cause
    // here: the partial file was created in it; a busy file elsewhere).
    static bool isHeldByAnotherProgram(const std::error_code& error);

    // Opens the partial file, keeping its first `resumeFrom` bytes (0: starts it empty); false
    // with errorString() when the folder takes no file.
    bool start(qint64 resumeFrom = 0);
    // Before start(): the SHA-256 is computed (and reported in the outcome) even when the
    // checks do not ask for it.
    void alsoComputeSha256();
    // What the journal says besides the byte count (url, validator, checks); written by the
    // worker as the file grows and when the writer stops.
    void setJournal(const DownloadJournal& journal);
    // Bytes the file holds once the queue is through: where the next transfer resumes.
    qint64 accepted() const { return _accepted; }
    // The server sends the file from its beginning: the file and the digests start over.
    void restart();
    // What a finished file must match, when the server's own description changed.
    void setChecks(const DownloadChecks& checks);
    // True once a write failed (a full disk); later writes are refused.
    bool hasFailed() const;

    // Waits for the queue to drain, checks and, when everything passes, commits. Emits settled().
    void finish();
    // Writes what is queued, keeps the partial file and its journal. Emits settled().
    void keep();
    // Drops the queue, the partial file and its journal. Emits settled().
    void discard();
    bool isSettled() const;
    // What finish() found; only meaningful once settled.
    VerificationOutcome outcome() const;
    // Bytes of an earlier partial file read again into the digests (the cost of a resume after a
    // restart).
    qint64 prefixBytesRead() const;

    bool isSequential() const override { return true; }
    qint64 bytesToWrite() const override;

Q_SIGNALS:
    void settled();
    // The verified file could not be renamed yet because another program holds it; the writer
    // tries again for a while.
    void waitingForRelease();

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    struct Worker;
    std::unique_ptr<Worker> _worker;
    qint64 _accepted = 0;
};

}  // namespace tarnwick

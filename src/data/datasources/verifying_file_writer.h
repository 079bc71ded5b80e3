#pragma once

#include <QFileDevice>
#include <QIODevice>
#include <QString>
#include <memory>
#include <optional>

#include "datasources/download_request.h"

namespace tarnwick {

// Why a verified file was not given its name, with what was expected and found.
struct VerificationOutcome {
    enum class Kind { Saved, SizeMismatch, Sha256Mismatch, Md5Mismatch, WriteFailed };
    Kind kind = Kind::Saved;
    qint64 expectedSize = 0;
    qint64 actualSize = 0;
    QString expected;  // the digest asked for
    QString actual;    // the digest found
    QString error;     // the file system's words for a failed write or commit
};

// A write-only sequential device for one download. Every buffer written is copied into a bounded
// queue and handed to a worker thread, which writes it to a temporary file beside `path`
// (QSaveFile) and feeds the asked-for digests; the UI thread only copies. `bytesToWrite()` is
// what waits in the queue and `bytesWritten()` fires on the owner's thread as the worker gets
// through it, so a reader can hold back while the queue is full. `finish()` checks size and
// digests on the worker and gives the file its name only when all pass; `discard()`, a failed
// check or the destructor leaves no temporary file and the earlier file untouched.
class VerifyingFileWriter : public QIODevice {
    Q_OBJECT
public:
    VerifyingFileWriter(QString path, DownloadChecks checks);
    ~VerifyingFileWriter() override;

    // A failed file operation in the user's words: a full disk and a folder that takes no files
    // say so; the system's own text (often English) is not shown.
    static QString describeFileError(const QFileDevice& file);

    // Creates the temporary file; false with errorString() when that fails.
    bool start();
    // Waits for the queue to drain, checks and, when everything passes, commits. Emits settled().
    void finish();
    // Drops the queue and the temporary file. Emits settled().
    void discard();
    bool isSettled() const;
    // What finish() found; only meaningful once settled.
    VerificationOutcome outcome() const;

    bool isSequential() const override { return true; }
    qint64 bytesToWrite() const override;

Q_SIGNALS:
    void settled();

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    struct Worker;
    std::unique_ptr<Worker> _worker;
};

}  // namespace tarnwick

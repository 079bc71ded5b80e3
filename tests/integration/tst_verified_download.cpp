// The verified download: streamed to a worker that writes and digests, named only when every
// check passes, the earlier file kept and no temporary file left on any failure.

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "datasources/verified_download.h"
#include "service_fixture.h"
#include "test_support.h"

using namespace tarnwick;
using test::await;

namespace {
const QString kPath = QStringLiteral("/files/t/payload.bin");
const QByteArray kEarlier("the earlier good copy");

QByteArray payload(qint64 size) {
    QByteArray b(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i) b[i] = static_cast<char>((i * 131 + i / 4096) & 0xff);
    return b;
}

QString hex(const QByteArray& bytes, QCryptographicHash::Algorithm algorithm) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, algorithm).toHex());
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct Bench {
    test::ServiceFixture f;
    QTemporaryDir dir;
    HttpClient http{HttpClientOptions{}};
    QString target = dir.filePath(QStringLiteral("payload.bin"));

    void earlierCopy() {
        QFile earlier(target);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write(kEarlier);
    }
    void serve(devservice::ScriptedAnswer answer) {
        answer.contentType = "application/octet-stream";
        f.service->script(QStringLiteral("GET"), kPath, std::move(answer));
    }
    QString url() const { return f.service->baseUrl() + kPath; }
    // The served file, with the given checks (none by default).
    DownloadRequest request(DownloadChecks checks = {}) const { return {url(), std::move(checks)}; }
    // Whatever lies in the folder besides the target (a temporary file would show here).
    QStringList leftovers() const {
        QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        names.removeAll(QStringLiteral("payload.bin"));
        return names;
    }
};
QCoro::Task<> downloadInto(Bench& b, ProgressCallback onProgress,
                           std::shared_ptr<CancelToken> cancel,
                           std::optional<DownloadResult>& out) {
    const DownloadRequest file = b.request();
    out = co_await downloadVerified(b.http, file, b.target, onProgress, cancel);
}
}  // namespace

Q_DECLARE_METATYPE(DownloadFailure::Kind)
Q_DECLARE_METATYPE(VerificationOutcome::Kind)

class TestVerifiedDownload : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void outcomes_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("cutAfter");  // < 0: the whole body
        QTest::addColumn<qint64>("announced");
        QTest::addColumn<QString>("md5");     // "right", "wrong" or empty
        QTest::addColumn<QString>("sha256");  // likewise
        QTest::addColumn<bool>("saved");
        QTest::addColumn<DownloadFailure::Kind>("kind");
        QTest::addColumn<VerificationOutcome::Kind>("check");
        using K = DownloadFailure::Kind;
        using C = VerificationOutcome::Kind;
        const qint64 mib = 1 << 20;
        QTest::newRow("good, every check")
            << 200 << 3 * mib << qint64(-1) << 3 * mib << QStringLiteral("right")
            << QStringLiteral("right") << true << K::Check << C::Saved;
        QTest::newRow("good, no checks") << 200 << qint64(1000) << qint64(-1) << qint64(0)
                                         << QString() << QString() << true << K::Check << C::Saved;
        // Larger than the writer's queue: the reader must hold back and resume.
        QTest::newRow("good, 24 MiB")
            << 200 << 24 * mib << qint64(-1) << 24 * mib << QStringLiteral("right") << QString()
            << true << K::Check << C::Saved;
        QTest::newRow("wrong size") << 200 << qint64(999) << qint64(-1) << qint64(1000) << QString()
                                    << QString() << false << K::Check << C::SizeMismatch;
        QTest::newRow("wrong md5")
            << 200 << qint64(4096) << qint64(-1) << qint64(4096) << QStringLiteral("wrong")
            << QString() << false << K::Check << C::Md5Mismatch;
        QTest::newRow("wrong sha256")
            << 200 << qint64(4096) << qint64(-1) << qint64(4096) << QStringLiteral("right")
            << QStringLiteral("wrong") << false << K::Check << C::Sha256Mismatch;
        QTest::newRow("cut at 1000 bytes")
            << 200 << qint64(5000) << qint64(1000) << qint64(0) << QString() << QString() << false
            << K::Transport << C::Saved;
        QTest::newRow("cut after 2 MiB") << 200 << 6 * mib << 2 * mib << qint64(0) << QString()
                                         << QString() << false << K::Transport << C::Saved;
        QTest::newRow("404") << 404 << qint64(20) << qint64(-1) << qint64(0) << QString()
                             << QString() << false << K::Status << C::Saved;
    }
    void outcomes() {
        QFETCH(int, status);
        QFETCH(qint64, size);
        QFETCH(qint64, cutAfter);
        QFETCH(qint64, announced);
        QFETCH(QString, md5);
        QFETCH(QString, sha256);
        QFETCH(bool, saved);
        QFETCH(DownloadFailure::Kind, kind);
        QFETCH(VerificationOutcome::Kind, check);
        Bench b;
        b.earlierCopy();
        const QByteArray body = payload(size);
        devservice::ScriptedAnswer answer;
        answer.status = status;
        answer.body = body;
        answer.dropAfterBytes = cutAfter;
        b.serve(answer);
        const auto digest = [&body](const QString& which, QCryptographicHash::Algorithm a) {
            if (which.isEmpty()) return std::optional<QString>();
            return std::optional<QString>(which == QLatin1String("right")
                                              ? hex(body, a).toUpper()  // case does not matter
                                              : QString(64, QLatin1Char('0')));
        };
        const DownloadChecks checks{announced, digest(md5, QCryptographicHash::Md5),
                                    digest(sha256, QCryptographicHash::Sha256)};
        QList<qint64> progress;
        const ProgressCallback onProgress = [&progress](qint64 got, qint64) { progress << got; };
        const DownloadResult r =
            await(downloadVerified(b.http, b.request(checks), b.target, onProgress));

        QCOMPARE(r.path.has_value(), saved);
        QCOMPARE(r.failure.has_value(), !saved);
        if (saved) {
            QCOMPARE(*r.path, b.target);
            QVERIFY(readAll(b.target) == body);
            QVERIFY(!progress.isEmpty());
            QCOMPARE(progress.last(), size);
        } else {
            QCOMPARE(r.failure->kind, kind);
            if (kind == DownloadFailure::Kind::Check) QCOMPARE(r.failure->check.kind, check);
            if (kind == DownloadFailure::Kind::Status) QCOMPARE(r.failure->status, status);
            if (check == VerificationOutcome::Kind::SizeMismatch) {
                QCOMPARE(r.failure->check.expectedSize, announced);
                QCOMPARE(r.failure->check.actualSize, size);
            }
            QCOMPARE(readAll(b.target), kEarlier);  // the earlier copy survives
        }
        QCOMPARE(b.leftovers(), QStringList());  // and no temporary file is left
    }

    void cancelMidway() {
        Bench b;
        b.earlierCopy();
        devservice::ScriptedAnswer answer;
        answer.body = payload(32 << 20);
        answer.chunked = true;  // slow enough to be caught in the middle
        b.serve(answer);
        const auto cancel = std::make_shared<CancelToken>();
        const ProgressCallback onProgress = [&cancel](qint64 got, qint64) {
            if (got > 0) cancel->cancel();
        };
        const DownloadResult r =
            await(downloadVerified(b.http, b.request(), b.target, onProgress, cancel));
        QVERIFY(r.failure);
        QCOMPARE(r.failure->kind, DownloadFailure::Kind::Cancelled);
        QCOMPARE(readAll(b.target), kEarlier);
        QCOMPARE(b.leftovers(), QStringList());
    }

    // A quarter arrives at once, then the service stalls: the progress shows that quarter (the
    // last report before a stall is not dropped).
    void progressBeforeAStall() {
        Bench b;
        const QByteArray body = payload(256 << 10);
        devservice::ScriptedAnswer answer;
        answer.body = body;
        answer.stallAfterBytes = body.size() / 4;
        b.serve(answer);
        qint64 got = -1, total = 0;
        const ProgressCallback onProgress = [&got, &total](qint64 received, qint64 announced) {
            got = received;
            total = announced;
        };
        const auto cancel = std::make_shared<CancelToken>();
        std::optional<DownloadResult> result;
        QCoro::Task<> running = downloadInto(b, onProgress, cancel, result);
        QTRY_COMPARE(got, body.size() / 4);
        QCOMPARE(total, body.size());
        QVERIFY(!result);
        cancel->cancel();
        test::await(std::move(running));
        QVERIFY(result && result->failure);
        QCOMPARE(result->failure->kind, DownloadFailure::Kind::Cancelled);
        QCOMPARE(b.leftovers(), QStringList());
    }

    void unwritableFolder() {
        Bench b;
        devservice::ScriptedAnswer answer;
        answer.body = payload(100);
        b.serve(answer);
        // A file where the folder should be: no user, not even root, can create a file in it.
        const QString blocker = b.dir.filePath(QStringLiteral("not-a-folder"));
        {
            QFile f(blocker);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        const DownloadResult r = await(downloadVerified(
            b.http, b.request(), blocker + QStringLiteral("/payload.bin"), ProgressCallback()));
        QVERIFY(r.failure);
        QCOMPARE(r.failure->kind, DownloadFailure::Kind::Unwritable);
        QVERIFY(!r.failure->message.isEmpty());
        QVERIFY(b.f.service->requestsTo(QStringLiteral("GET"), kPath).isEmpty());  // nothing asked
    }
};

QTEST_GUILESS_MAIN(TestVerifiedDownload)
#include "tst_verified_download.moc"

// The verified download: streamed to a worker that writes and digests, named only when every
// check passes, the earlier file kept and no temporary file left on any failure.

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

#include "downloads/verified_download.h"
#include "md5.h"
#include "service_fixture.h"
#include "sha256.h"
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
// The service's 1 MiB benchmark assistant, fetched by a signed-in client as an assistant is: its
// address and checks from the download answer, the file from the real file route.
struct Large {
    static devservice::Options options() {
        devservice::Options o = test::ServiceFixture::quietOptions();
        o.largeFileMb = 1;
        return o;
    }
    Large() : f(options()) {
        f.registerAccount(QStringLiteral("player01"), QStringLiteral("secret1"));
        f.signIn(QStringLiteral("player01"), QStringLiteral("secret1"));
    }
    static constexpr qint64 kSize = 1 << 20;
    static QString addressRoute() {
        return QStringLiteral("/api/v1/assistants/bench-large/download");
    }
    static QString fileRoute() {
        return QStringLiteral("/files/assistants/bench-large/bench-large.exe");
    }
    void fault(devservice::ScriptedAnswer answer) {
        f.service->script(QStringLiteral("GET"), fileRoute(), std::move(answer));
    }

    test::ServiceFixture f;
    QTemporaryDir dir;
    HttpClient http{[] {
        HttpClientOptions o;
        o.receiveTimeout = std::chrono::milliseconds(1500);  // a stall ends soon
        return o;
    }()};
    QString target = dir.filePath(QStringLiteral("bench-large.exe"));
    DownloadRequest request;  // as announced before the faults
    QByteArray etag;          // the file's validator
};

// The address and checks of the benchmark assistant, as the service announces them now.
QCoro::Task<std::optional<DownloadRequest>> askForAddress(std::shared_ptr<ApiClient> api,
                                                          QString base) {
    const HttpResponse r = co_await api->http().get(Large::addressRoute());
    const QJsonObject d = r.data()[QStringLiteral("data")].toObject();
    DownloadRequest request;
    request.url = d[QStringLiteral("download_url")].toString();
    if (request.url.startsWith(QLatin1Char('/'))) request.url.prepend(base);
    request.checks.expectedSize = d[QStringLiteral("file_size")].toInteger();
    request.checks.md5 = d[QStringLiteral("file_md5")].toString();
    co_return request;
}

using Faults = std::function<void(Large&)>;

devservice::ScriptedAnswer cutAfter(qint64 bytes) {
    devservice::ScriptedAnswer a;
    a.passThrough = true;
    a.dropAfterBytes = bytes;
    return a;
}

QCoro::Task<> downloadInto(Bench& b, ProgressCallback onProgress,
                           std::shared_ptr<CancelToken> cancel,
                           std::optional<DownloadResult>& out) {
    const DownloadRequest file = b.request();
    out = co_await downloadVerified(b.http, file, b.target, onProgress, cancel);
}
}  // namespace

Q_DECLARE_METATYPE(DownloadFailure::Kind)
Q_DECLARE_METATYPE(Faults)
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

    // Every fault kind against the real file route: what it ends in, the bytes it cost and the
    // requests it made. Retries pause 10 ms here; the client's pauses are 2, 6, 15 and 30 s.
    void faultKinds_data() {
        QTest::addColumn<Faults>("faults");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<DownloadFailure::Kind>("kind");  // when not saved
        QTest::addColumn<QList<qint64>>("ranges");  // the Range of each file request, -1: none
        QTest::addColumn<qint64>("transferred");    // body bytes received over all requests
        QTest::addColumn<int>("retries");
        QTest::addColumn<int>("addressRequests");  // the address asked for again
        QTest::addColumn<qint64>("partialLeft");   // bytes of the partial file left, -1: none
        using K = DownloadFailure::Kind;
        using L = QList<qint64>;
        const qint64 size = Large::kSize;
        const qint64 q = size / 4;
        QTest::newRow("uncut") << Faults([](Large&) {}) << true << K::Check << L{-1} << size << 0
                               << 0 << qint64(-1);
        QTest::newRow("cut once at 25 %")
            << Faults([](Large& l) { l.fault(cutAfter(Large::kSize / 4)); }) << true << K::Check
            << L{-1, q} << size << 1 << 0 << qint64(-1);
        QTest::newRow("cut twice") << Faults([](Large& l) {
            l.fault(cutAfter(Large::kSize / 4));
            l.fault(cutAfter(Large::kSize / 4));
        }) << true << K::Check << L{-1, q, 2 * q}
                                   << size << 2 << 0 << qint64(-1);
        QTest::newRow("stall at 50 %") << Faults([](Large& l) {
            devservice::ScriptedAnswer a;
            a.passThrough = true;
            a.stallAfterBytes = Large::kSize / 2;
            l.fault(a);
        }) << true << K::Check << L{-1, 2 * q}
                                       << size << 1 << 0 << qint64(-1);
        // A reset before the answer is sent again by the network layer itself; its copy meets
        // the same reset, so both resets reach the download.
        QTest::newRow("cut, then resets") << Faults([](Large& l) {
            l.fault(cutAfter(100000));
            devservice::ScriptedAnswer reset;
            reset.resetBeforeHeaders = true;
            l.fault(reset);
            l.fault(reset);
        }) << true << K::Check << L{-1, 100000, 100000, 100000}
                                          << size << 3 << 0 << qint64(-1);
        QTest::newRow("cut, then 500") << Faults([](Large& l) {
            l.fault(cutAfter(100000));
            l.fault(test::answer(500, "{}"));
        }) << true << K::Check << L{-1, 100000, 100000}
                                       << size << 2 << 0 << qint64(-1);
        QTest::newRow("cut, then 403: a fresh address") << Faults([](Large& l) {
            l.fault(cutAfter(100000));
            l.fault(test::answer(403, "expired"));
        }) << true << K::Check << L{-1, 100000, 100000} << size
                                                        << 1 << 1 << qint64(-1);
        QTest::newRow("403 twice: not again") << Faults([](Large& l) {
            l.fault(cutAfter(100000));
            l.fault(test::answer(403, "expired"));
            l.fault(test::answer(410, "gone"));
        }) << false << K::Status << L{-1, 100000, 100000}
                                              << qint64(100000) << 1 << 1 << qint64(100000);
        QTest::newRow("changed between tries: 200, not 206") << Faults([](Large& l) {
            l.fault(cutAfter(100000));
            devservice::ScriptedAnswer changed;
            changed.passThrough = true;
            changed.replaceFile = payload(300000);
            l.fault(changed);
        }) << true << K::Check << L{-1, 100000} << qint64(100000 + 300000)
                                                             << 1 << 1 << qint64(-1);
        QTest::newRow("416: from the start") << Faults([](Large& l) {
            l.fault(cutAfter(100000));
            l.fault(test::answer(416, "{}"));
        }) << true << K::Check << L{-1, 100000, -1}
                                             << 100000 + size << 1 << 0 << qint64(-1);
        QTest::newRow("damaged first part: once more whole") << Faults([](Large& l) {
            // Wrong bytes under the right validator, cut: the resumed file fails its digest.
            devservice::ScriptedAnswer damaged;
            damaged.body = payload(Large::kSize);
            damaged.contentType = "application/octet-stream";
            damaged.dropAfterBytes = 100000;
            damaged.headers = {{"ETag", l.etag}};
            l.fault(damaged);
        }) << true << K::Check << L{-1, 100000, -1} << 2 * size
                                                             << 1 << 0 << qint64(-1);
        QTest::newRow("digest mismatch after a whole fresh download") << Faults([](Large& l) {
            devservice::ScriptedAnswer damaged;
            damaged.body = payload(Large::kSize);
            damaged.contentType = "application/octet-stream";
            damaged.headers = {{"ETag", l.etag}};
            l.fault(damaged);
        }) << false << K::Check << L{-1} << size << 0 << 0 << qint64(-1);
        QTest::newRow("404") << Faults([](Large& l) { l.fault(test::answer(404, "{}")); }) << false
                             << K::Status << L{-1} << qint64(0) << 0 << 0 << qint64(-1);
        QTest::newRow("cut five times: retries run out") << Faults([](Large& l) {
            for (int i = 0; i < 5; ++i) l.fault(cutAfter(10000));
        }) << false << K::Transport << L{-1, 10000, 20000, 30000, 40000}
                                                         << qint64(50000) << 4 << 0
                                                         << qint64(50000);
#ifdef Q_OS_LINUX
        QTest::newRow("disk full") << Faults([](Large& l) {
            // The partial file is the kernel's full device: every write fails with ENOSPC, as on
            // a full disk.
            QVERIFY(
                QFile::link(QStringLiteral("/dev/full"), DownloadJournal::partialPath(l.target)));
            DownloadJournal journal;
            journal.url = l.request.url;
            journal.validator = QString::fromLatin1(l.etag);
            journal.expectedSize = l.request.checks.expectedSize;
            journal.md5 = *l.request.checks.md5;
            QFile file(DownloadJournal::journalPath(l.target));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(journal.toBytes());
        }) << false << K::Check << L{-1}
                                   << qint64(-2) << 0 << 0 << qint64(-1);
#endif
    }
    void faultKinds() {
        QFETCH(Faults, faults);
        QFETCH(bool, saved);
        QFETCH(DownloadFailure::Kind, kind);
        QFETCH(QList<qint64>, ranges);
        QFETCH(qint64, transferred);
        QFETCH(int, retries);
        QFETCH(int, addressRequests);
        QFETCH(qint64, partialLeft);
        Large l;
        l.request = *await(askForAddress(l.f.api, l.f.service->baseUrl()));
        l.etag = await(l.f.api->http().head(l.request.url)).header("ETag");
        QVERIFY(!l.etag.isEmpty());
        faults(l);
        l.f.service->clearRequests();

        DownloadOptions options;
        options.retry.pauses = QList<std::chrono::milliseconds>(4, std::chrono::milliseconds(10));
        options.refresh = [api = l.f.api, base = l.f.service->baseUrl()] {
            return askForAddress(api, base);
        };
        QStringList notices;
        options.onNotice = [&notices](const DownloadNotice& n) {
            if (n.kind == DownloadNotice::Kind::Retrying) notices << n.text();
        };
        qint64 last = 0;
        const ProgressCallback onProgress = [&last](qint64 got, qint64) { last = got; };
        const DownloadResult r =
            await(downloadVerified(l.http, l.request, l.target, onProgress, {}, options));

        QCOMPARE(r.path.has_value(), saved);
        if (!saved) QCOMPARE(r.failure->kind, kind);
        QList<qint64> asked;
        for (const auto& request :
             l.f.service->requestsTo(QStringLiteral("GET"), Large::fileRoute())) {
            // Qt's own copy of a request whose connection closed under it: not a try.
            if (request.repeated) continue;
            QVERIFY(!request.header("X-Request-Id").isEmpty());
            const QByteArray range = request.header("Range");
            asked << (range.isEmpty() ? -1 : range.mid(6).chopped(1).toLongLong());
            if (!range.isEmpty()) QCOMPARE(request.header("If-Range"), l.etag);
        }
        QCOMPARE(asked, ranges);
        QVERIFY(r.stats.requests <= ranges.size());
        if (transferred >= 0) QCOMPARE(r.stats.bytesReceived, transferred);
        QCOMPARE(r.stats.retries, retries);
        QCOMPARE(notices.size(), retries);
        if (retries > 0) QCOMPARE(notices.first(), QStringLiteral("网络中断，正在重试 (1/4)…"));
        QCOMPARE(l.f.service->requestsTo(QStringLiteral("GET"), Large::addressRoute()).size(),
                 addressRequests);
        const QString partial = DownloadJournal::partialPath(l.target);
        QCOMPARE(QFileInfo::exists(partial), partialLeft >= 0);
        QCOMPARE(QFileInfo::exists(DownloadJournal::journalPath(l.target)), partialLeft >= 0);
        if (partialLeft >= 0) {
            QCOMPARE(QFileInfo(partial).size(), partialLeft);
            QCOMPARE(DownloadJournal::read(l.target)->bytesWritten, partialLeft);
        }
        if (saved) {
            // Verified over the whole file, whatever the tries: the service's current bytes.
            const QByteArray got = readAll(l.target);
            const auto current = *await(askForAddress(l.f.api, l.f.service->baseUrl()));
            QCOMPARE(got.size(), current.checks.expectedSize);
            QCOMPARE(hex(got, QCryptographicHash::Md5), *current.checks.md5);
            QCOMPARE(last, got.size());
        } else {
            QVERIFY(!QFileInfo::exists(l.target));
        }
        if (qstrcmp(QTest::currentDataTag(), "disk full") == 0) {
            QCOMPARE(r.failure->check.kind, VerificationOutcome::Kind::WriteFailed);
            QCOMPARE(r.failure->check.error, QStringLiteral("磁盘空间不足"));
        }
        if (qstrcmp(QTest::currentDataTag(), "digest mismatch after a whole fresh download") == 0)
            QCOMPARE(r.failure->check.kind, VerificationOutcome::Kind::Md5Mismatch);
    }

    // A second downloader (the client started again) resumes the partial file a first one left
    // when it was cut off. It goes on from the digests' state saved beside it, or reads the kept
    // part once into the digests when that state is missing, damaged or does not describe the
    // partial file as it is; a state that lies about the digests fails the check of the whole
    // file, which is then fetched once more from nothing: never a file accepted unverified.
    void resumesWhatAnEarlierRunLeft_data() {
        QTest::addColumn<QString>("between");  // what happens to the kept files between the runs
        QTest::addColumn<bool>("withSha256");  // the SHA-256 worked out for the record too
        QTest::addColumn<qint64>("prefixRead");
        QTest::addColumn<int>("requests");
        QTest::addColumn<qint64>("received");
        const qint64 half = Large::kSize / 2;
        QTest::newRow("saved digest state") << QString() << false << qint64(0) << 1 << half;
        QTest::newRow("saved state of both digests") << QString() << true << qint64(0) << 1 << half;
        QTest::newRow("no saved state") << QStringLiteral("remove") << false << half << 1 << half;
        QTest::newRow("damaged saved state")
            << QStringLiteral("damage") << false << half << 1 << half;
        QTest::newRow("a damaged SHA-256 only recorded, not checked")
            << QStringLiteral("damage sha256") << true << half << 1 << half;
        QTest::newRow("state of a shorter part")
            << QStringLiteral("shorter") << false << half << 1 << half;
        QTest::newRow("partial file changed, its time put back")
            << QStringLiteral("change") << false << half << 2 << half + Large::kSize;
        QTest::newRow("state that lies about the digest")
            << QStringLiteral("lie") << false << qint64(0) << 2 << half + Large::kSize;
    }
    void resumesWhatAnEarlierRunLeft() {
        QFETCH(QString, between);
        QFETCH(bool, withSha256);
        QFETCH(qint64, prefixRead);
        QFETCH(int, requests);
        QFETCH(qint64, received);
        DownloadOptions options;
        options.reportSha256 = withSha256;
        Large l;
        l.request = *await(askForAddress(l.f.api, l.f.service->baseUrl()));
        l.fault(cutAfter(Large::kSize / 2));
        {
            HttpClient first{HttpClientOptions{}};
            const DownloadResult cut = await(
                downloadVerified(first, l.request, l.target, ProgressCallback(), {}, options));
            QVERIFY(cut.failure);
            QCOMPARE(cut.failure->kind, DownloadFailure::Kind::Transport);
        }
        const QString partial = DownloadJournal::partialPath(l.target);
        const QString statePath = DigestSnapshot::path(l.target);
        QCOMPARE(QFileInfo(partial).size(), Large::kSize / 2);
        std::optional<DigestSnapshot> state = DigestSnapshot::read(l.target);
        QVERIFY(state);
        QCOMPARE(state->bytes, Large::kSize / 2);
        QVERIFY(state->matches(partial));
        QCOMPARE(state->sha256.isEmpty(), !withSha256);
        const auto writeState = [&statePath](const QByteArray& bytes) {
            QFile file(statePath);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(file.write(bytes), bytes.size());
        };
        if (between == QLatin1String("remove")) {
            QVERIFY(QFile::remove(statePath));
        } else if (between == QLatin1String("damage")) {
            writeState(QByteArray(state->toBytes().left(40) + "\x01\xff"));
        } else if (between == QLatin1String("damage sha256")) {
            // A byte of the SHA-256 state differs, in a file that still reads as JSON.
            QByteArray bytes = readAll(statePath);
            const qsizetype at = bytes.indexOf(state->sha256.toLatin1()) + 20;
            QVERIFY(at > 20);
            bytes[at] = bytes[at] == 'A' ? 'B' : 'A';
            writeState(bytes);
        } else if (between == QLatin1String("shorter")) {
            // The state of the part's first 1000 bytes, said to be of all of them.
            Md5 shorter;
            shorter.addData(readAll(partial).left(1000));
            state->md5 = QString::fromLatin1(shorter.saveState().toBase64());
            writeState(state->toBytes());
        } else if (between == QLatin1String("change")) {
            // A byte of the kept part changes, and the file's time is put back as it was.
            QFile file(partial);
            QVERIFY(file.open(QIODevice::ReadWrite));
            const QDateTime modified = file.fileTime(QFileDevice::FileModificationTime);
            QVERIFY(file.seek(1000));
            const char was = file.read(1).at(0);
            QVERIFY(file.seek(1000));
            QVERIFY(file.putChar(char(was ^ 0x5a)));
            file.flush();
            QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
        } else if (between == QLatin1String("lie")) {
            // The right length and the partial file as it is, with the digest of other bytes.
            Md5 other;
            other.addData(QByteArray(Large::kSize / 2, 'x'));
            state->md5 = QString::fromLatin1(other.saveState().toBase64());
            writeState(state->toBytes());
        }
        l.f.service->clearRequests();
        HttpClient second{HttpClientOptions{}};
        const DownloadResult r =
            await(downloadVerified(second, l.request, l.target, ProgressCallback(), {}, options));
        QVERIFY(r.path);
        QCOMPARE(r.stats.resumedFrom, Large::kSize / 2);
        QCOMPARE(r.stats.prefixBytesRead, prefixRead);
        if (withSha256) QCOMPARE(r.sha256, hex(readAll(l.target), QCryptographicHash::Sha256));
        QCOMPARE(r.stats.bytesReceived, received);
        const auto asked = l.f.service->requestsTo(QStringLiteral("GET"), Large::fileRoute());
        QCOMPARE(asked.size(), requests);
        QCOMPARE(asked[0].header("Range"), "bytes=" + QByteArray::number(Large::kSize / 2) + "-");
        if (requests > 1) QVERIFY(asked[1].header("Range").isEmpty());  // from nothing
        QCOMPARE(hex(readAll(l.target), QCryptographicHash::Md5), *l.request.checks.md5);
        QCOMPARE(r.md5, *l.request.checks.md5);
        QVERIFY(!QFileInfo::exists(statePath));
        QVERIFY(!QFileInfo::exists(partial));
    }

    // What a saved digest state checks of the partial file before it is taken up: its size, its
    // times and a sample of its first and last bytes. Any change shows, also one in the middle
    // (beyond the sample) whose time was put back: the metadata change time gives it away.
    void digestStateGuardsThePartialFile_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("matches");
        QTest::newRow("untouched") << QString() << true;
        QTest::newRow("read only") << QStringLiteral("read") << true;
        QTest::newRow("a byte of the head, time put back") << QStringLiteral("head") << false;
        QTest::newRow("a byte of the tail, time put back") << QStringLiteral("tail") << false;
        QTest::newRow("a byte in the middle, time put back") << QStringLiteral("middle") << false;
        QTest::newRow("one byte more") << QStringLiteral("longer") << false;
        QTest::newRow("one byte less") << QStringLiteral("shorter") << false;
        QTest::newRow("touched") << QStringLiteral("touch") << false;
        QTest::newRow("gone") << QStringLiteral("remove") << false;
        QTest::newRow("state of an earlier boot") << QStringLiteral("boot") << false;
    }
    void digestStateGuardsThePartialFile() {
        QFETCH(QString, change);
        QFETCH(bool, matches);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("x.exe.part"));
        const qint64 size = 3 << 20;  // the middle lies beyond the sampled head and tail
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(payload(size)), size);
        }
        std::optional<DigestSnapshot> state =
            DigestSnapshot::describe(path, QStringLiteral("AAAA"), QString());
        QVERIFY(state);
        QCOMPARE(state->bytes, size);
        QVERIFY(state->matches(path));
        // Times as the file system keeps them: a change within the same millisecond shows too.
        QTest::qWait(20);
        const auto rewrite = [&path](qint64 at) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            const QDateTime modified = file.fileTime(QFileDevice::FileModificationTime);
            QVERIFY(file.seek(at));
            const char was = file.read(1).at(0);
            QVERIFY(file.seek(at));
            QVERIFY(file.putChar(char(was ^ 0x01)));
            file.flush();
            QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
        };
        QFile file(path);
        if (change == QLatin1String("read")) {
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll().size(), size);
        } else if (change == QLatin1String("head")) {
            rewrite(10);
        } else if (change == QLatin1String("tail")) {
            rewrite(size - 10);
        } else if (change == QLatin1String("middle")) {
            rewrite(size / 2);
        } else if (change == QLatin1String("longer")) {
            QVERIFY(file.open(QIODevice::Append));
            QVERIFY(file.putChar('x'));
        } else if (change == QLatin1String("shorter")) {
            QVERIFY(file.resize(size - 1));
        } else if (change == QLatin1String("touch")) {
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600),
                                     QFileDevice::FileModificationTime));
        } else if (change == QLatin1String("remove")) {
            QVERIFY(file.remove());
        } else if (change == QLatin1String("boot")) {
            // Written before the system started again: what it covers may not have reached the
            // disk.
            state->boot = QStringLiteral("9f1c0de4-0000-4000-8000-000000000000");
        }
        file.close();
        QCOMPARE(state->matches(path), matches);
        // Its text form reads back as it was; a damaged one reads as nothing.
        const QString target = dir.filePath(QStringLiteral("x.exe"));
        {
            QFile saved(DigestSnapshot::path(target));
            QVERIFY(saved.open(QIODevice::WriteOnly));
            saved.write(state->toBytes());
        }
        QCOMPARE(DigestSnapshot::read(target), state);
        {
            QFile saved(DigestSnapshot::path(target));
            QVERIFY(saved.open(QIODevice::WriteOnly | QIODevice::Truncate));
            saved.write(state->toBytes().chopped(2));
        }
        QVERIFY(!DigestSnapshot::read(target));
    }

    // A partial file whose journal is missing, damaged or of another version is not resumed.
    void staleJournalsAreDiscarded_data() {
        QTest::addColumn<QByteArray>("journal");  // "ok", "none", "damaged", "other version"
        QTest::newRow("missing") << QByteArray("none");
        QTest::newRow("damaged") << QByteArray("damaged");
        QTest::newRow("other version") << QByteArray("other version");
        QTest::newRow("longer than the file") << QByteArray("long");
    }
    void staleJournalsAreDiscarded() {
        QFETCH(QByteArray, journal);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("x.exe"));
        {
            QFile partial(DownloadJournal::partialPath(target));
            QVERIFY(partial.open(QIODevice::WriteOnly));
            partial.write(QByteArray(100, 'p'));
        }
        DownloadJournal j;
        j.url = QStringLiteral("http://127.0.0.1/x.exe");
        j.validator = QStringLiteral("\"v1\"");
        j.expectedSize = 1000;
        j.md5 = QStringLiteral("00112233445566778899aabbccddeeff");
        j.version = QStringLiteral("1.0.0");
        j.bytesWritten = 100;
        if (journal == "other version") j.version = QStringLiteral("0.9.0");
        if (journal == "long") j.bytesWritten = 200;
        if (journal != "none") {
            QFile file(DownloadJournal::journalPath(target));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(journal == "damaged" ? QByteArray("{\"url\": 5") : j.toBytes());
        }
        const DownloadChecks checks{1000, j.md5, std::nullopt};
        // The journal as it was written is resumable; these are not.
        QCOMPARE(prepareResume(target, checks, QStringLiteral("1.0.0")).bytes, qint64(0));
        QVERIFY(!QFileInfo::exists(DownloadJournal::partialPath(target)));
        QVERIFY(!QFileInfo::exists(DownloadJournal::journalPath(target)));
    }
    void aGoodJournalIsResumed() {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("x.exe"));
        QFile partial(DownloadJournal::partialPath(target));
        QVERIFY(partial.open(QIODevice::WriteOnly));
        partial.write(QByteArray(100, 'p'));
        partial.close();
        DownloadJournal j;
        j.url = QStringLiteral("http://127.0.0.1/x.exe");
        j.validator = QStringLiteral("\"v1\"");
        j.expectedSize = 1000;
        j.md5 = QStringLiteral("00112233445566778899AABBCCDDEEFF");
        j.version = QStringLiteral("1.0.0");
        j.bytesWritten = 80;  // the file may hold more than the journal says: the journal wins
        QFile file(DownloadJournal::journalPath(target));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(j.toBytes());
        file.close();
        const DownloadChecks checks{1000, QStringLiteral("00112233445566778899aabbccddeeff"),
                                    std::nullopt};
        const ResumePoint point = prepareResume(target, checks, QStringLiteral("1.0.0"));
        QCOMPARE(point.bytes, qint64(80));
        QCOMPARE(point.validator, QStringLiteral("\"v1\""));
    }

    // A virus scanner holds the earlier file without sharing while the verified one is to take
    // its name: the rename waits, the download says so, and succeeds once the file is let go.
    void waitsWhileAScannerHoldsTheFile() {
#ifndef Q_OS_WIN
        QSKIP("a file held without sharing refuses a rename over it only on Windows");
#else
        Bench b;
        b.earlierCopy();
        const QByteArray body = payload(64 << 10);
        devservice::ScriptedAnswer answer;
        answer.body = body;
        b.serve(answer);
        const HANDLE held = CreateFileW(reinterpret_cast<const wchar_t*>(b.target.utf16()),
                                        GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        QVERIFY(held != INVALID_HANDLE_VALUE);
        QStringList notices;
        DownloadOptions options;
        options.onNotice = [&notices, held](const DownloadNotice& n) {
            notices << n.text();
            // The scanner is done a moment after the client started to wait.
            if (n.kind == DownloadNotice::Kind::WaitingForRelease)
                QTimer::singleShot(700, [held] { CloseHandle(held); });
        };
        const DownloadResult r =
            await(downloadVerified(b.http, b.request(), b.target, ProgressCallback(), {}, options));
        QVERIFY2(r.path, r.failure ? qPrintable(r.failure->check.error) : "");
        QCOMPARE(notices, QStringList{QStringLiteral("正在等待安全软件检查…")});
        QVERIFY(readAll(b.target) == body);
        QCOMPARE(b.leftovers(), QStringList());
#endif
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

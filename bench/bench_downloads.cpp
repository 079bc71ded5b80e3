// Verified downloads against the local service (its own process): a large assistant with MD5,
// then the same bytes as an installer with SHA-256 and MD5. For each: wall time against the
// digests alone in memory, how late a 10 ms timer on the UI thread fires meanwhile, and how
// much the resident memory grows. Then the large assistant once more from a service in this
// process whose connection is cut at 25 %, 50 % and 75 %: the retries resume, and the figures are
// the bytes transferred and the time against an uncut download; and the same cuts as a client
// that quits and starts again (a new download each time), which goes on from the digests' state
// the last one kept beside its partial file. Before all that, the project's own MD5 (whose state
// can be saved) against QCryptographicHash's over the same bytes in memory.
//
//   build/release/bench/bench_downloads [MiB, default 1024]
//
// Each goal is a line of its own ("goal …: value (at most limit) ok|OVER"); the exit code is 1
// when a download failed or any figure is over its goal.
//
// With TARNWICK_LOG_DIR set, the client's log file is written there meanwhile, as the client
// writes it (its handler installed, the event lines on).

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cstdio>

#include "app_logger.h"
#include "bench_support.h"
#include "dev_service.h"
#include "downloads/download_journal.h"
#include "downloads/verified_download.h"
#include "md5.h"
#include "services/api_client.h"
#include "services/assistant_api_service.h"
#include "sha256.h"

using namespace tarnwick;

namespace {

double seconds(const QElapsedTimer& t) {
    return t.nsecsElapsed() / 1e9;
}

// The digests of `mib` MiB in memory, one after the other on one core: the floor of a check.
double digestFloor(int mib, bool withSha256) {
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (int i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<char>(i * 7);
    QCryptographicHash md5(QCryptographicHash::Md5);
    Sha256 sha;  // as the downloads work it out
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < mib; ++i) {
        md5.addData(chunk);
        if (withSha256) sha.addData(chunk);
    }
    volatile char sink = md5.result().at(0);
    if (withSha256) sink = sha.result().at(0);
    (void)sink;
    return seconds(t);
}

// MD5, and SHA-256 in portable code, of `mib` MiB in memory with the project's own code and
// with the toolkit's, best of three each, alternately; prints both and gives the ratios (own /
// toolkit).
struct OwnAgainstToolkit {
    double md5 = 0;
    double sha256 = 0;
};
OwnAgainstToolkit digestsAgainst(int mib) {
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (int i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<char>(i * 7);
    const auto run = [&](auto& digest) {
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < mib; ++i) digest.addData(chunk);
        volatile char sink = digest.result().at(0);
        (void)sink;
        return seconds(t);
    };
    double own = 1e9, toolkit = 1e9, ownSha = 1e9, toolkitSha = 1e9;
    for (int round = 0; round < 3; ++round) {
        Md5 mine;
        own = std::min(own, run(mine));
        QCryptographicHash theirs(QCryptographicHash::Md5);
        toolkit = std::min(toolkit, run(theirs));
        Sha256 mineSha(Sha256::Code::Portable);
        ownSha = std::min(ownSha, run(mineSha));
        QCryptographicHash theirsSha(QCryptographicHash::Sha256);
        toolkitSha = std::min(toolkitSha, run(theirsSha));
    }
    std::printf("MD5 of %d MiB in memory: own %.3f s, QCryptographicHash %.3f s (best of 3)\n", mib,
                own, toolkit);
    std::printf(
        "SHA-256 of %d MiB in memory, portable code: own %.3f s, QCryptographicHash %.3f s (best "
        "of 3)\n",
        mib, ownSha, toolkitSha);
    return {own / toolkit, ownSha / toolkitSha};
}

// How late each tick of a 10 ms timer comes while it runs, in milliseconds.
class Lateness {
public:
    Lateness() {
        _timer.setTimerType(Qt::PreciseTimer);
        _timer.setInterval(10);
        QObject::connect(&_timer, &QTimer::timeout, &_timer, [this] {
            const double ms = _since.nsecsElapsed() / 1e6;
            _since.restart();
            _late.append(std::max(0.0, ms - 10.0));
        });
        _since.start();
        _timer.start();
    }
    void stop() { _timer.stop(); }
    double percentile(double p) const {
        if (_late.isEmpty()) return 0;
        QList<double> sorted = _late;
        std::sort(sorted.begin(), sorted.end());
        return sorted[std::min<qsizetype>(sorted.size() - 1, qsizetype(p * sorted.size()))];
    }
    double worst() const {
        return _late.isEmpty() ? 0 : *std::max_element(_late.begin(), _late.end());
    }
    qsizetype ticks() const { return _late.size(); }

private:
    QTimer _timer;
    QElapsedTimer _since;
    QList<double> _late;
};

struct Run {
    double wall = 0;
    double p99 = 0;
    double worst = 0;
    qsizetype ticks = 0;
    double growthMiB = 0;
    bool ok = false;
};

Run measure(HttpClient& http, const QString& url, const QString& path, DownloadChecks checks,
            DownloadOptions options = {}) {
    const DownloadRequest file{url, std::move(checks)};
    Run run;
    const qint64 before = bench::residentKiB();
    Lateness lateness;
    QElapsedTimer t;
    t.start();
    const DownloadResult r = bench::wait(
        downloadVerified(http, file, path, ProgressCallback(), nullptr, std::move(options)));
    run.wall = seconds(t);
    lateness.stop();
    run.ok = r.path.has_value();
    run.p99 = lateness.percentile(0.99);
    run.worst = lateness.worst();
    run.ticks = lateness.ticks();
    run.growthMiB = (bench::peakResidentKiB() - before) / 1024.0;
    return run;
}

// Prints the run and its goal lines; true when a figure is over its goal.
bool report(const char* what, const Run& run, double floor) {
    std::printf(
        "%s: %s in %.2f s, digest floor %.2f s, ratio %.2f (budget 1.25); 10 ms timer late by "
        "p99 %.1f ms, worst %.1f ms over %lld ticks (budget p99 16 ms); resident growth %.1f MiB "
        "(budget 32)\n",
        what, run.ok ? "verified" : "FAILED", run.wall, floor, run.wall / floor, run.p99, run.worst,
        static_cast<long long>(run.ticks), run.growthMiB);
    const QByteArray name(what);
    bool over = bench::overGoal(QByteArray(name + ", time / digests alone").constData(),
                                run.wall / floor, 1.25);
    over |=
        bench::overGoal(QByteArray(name + ", UI timer late p99 ms").constData(), run.p99, 16.0, 1);
    over |= bench::overGoal(QByteArray(name + ", resident growth MiB").constData(), run.growthMiB,
                            32.0, 1);
    return over;
}

struct Cut {
    double wall = 0;
    qint64 received = 0;
    int requests = 0;
    qint64 prefixRead = 0;
    bool ok = false;
};

// The assistant from `service`, its connection cut after each of `cuts` (bytes of the file),
// retried at once.
Cut cutDownload(devservice::DevService& service, const QString& url, const QString& route,
                const QString& path, const DownloadChecks& checks, const QList<qint64>& cuts) {
    qint64 sent = 0;
    for (const qint64 at : cuts) {
        devservice::ScriptedAnswer cut;
        cut.passThrough = true;
        cut.dropAfterBytes = at - sent;
        sent = at;
        service.script(QStringLiteral("GET"), route, cut);
    }
    HttpClientOptions options;
    options.connectTimeout = options.sendTimeout = std::chrono::seconds(30);
    options.receiveTimeout = std::chrono::seconds(30);
    HttpClient http(options);
    DownloadOptions retry;
    retry.retry.pauses = QList<std::chrono::milliseconds>(4, std::chrono::milliseconds(0));
    const DownloadRequest file{url, checks};
    QElapsedTimer t;
    t.start();
    const DownloadResult r =
        bench::wait(downloadVerified(http, file, path, ProgressCallback(), {}, retry));
    Cut c{seconds(t), r.stats.bytesReceived, r.stats.requests, r.stats.prefixBytesRead,
          r.path.has_value()};
    QFile::remove(path);
    return c;
}

// The same cuts as a client that quits at each of them and starts again: a new download each
// time, resuming the partial file the last one left.
Cut restartedDownload(const QString& url, const QString& path, const DownloadChecks& checks,
                      const QList<qint64>& cuts) {
    Cut c;
    QElapsedTimer t;
    t.start();
    for (qsizetype i = 0; i <= cuts.size(); ++i) {
        HttpClient http(HttpClientOptions{});
        const auto quit = std::make_shared<CancelToken>();
        const qint64 at = i < cuts.size() ? cuts[i] : -1;
        const ProgressCallback onProgress = [&quit, at](qint64 got, qint64) {
            if (at >= 0 && got >= at) quit->cancel();
        };
        const DownloadRequest file{url, checks};
        const DownloadResult r =
            bench::wait(downloadVerified(http, file, path, onProgress, quit, DownloadOptions{}));
        c.received += r.stats.bytesReceived;
        c.requests += r.stats.requests;
        c.prefixRead += r.stats.prefixBytesRead;
        c.ok = r.path.has_value();
    }
    c.wall = seconds(t);
    QFile::remove(path);
    return c;
}

// Prints the run and its goal lines (the time only where `timed`); true when one is over.
bool reportCut(const char* what, const Cut& c, qint64 size, double uncut, bool timed) {
    std::printf(
        "%s: %s in %.2f s, %.2f x an uncut download (budget 1.3); %.3f x the size transferred "
        "(budget 1.05) in %d requests; %.2f x the size read again into the digests\n",
        what, c.ok ? "verified" : "FAILED", c.wall, c.wall / uncut, double(c.received) / size,
        c.requests, double(c.prefixRead) / size);
    const QByteArray name(what);
    bool over = bench::overGoal(QByteArray(name + ", transferred / size").constData(),
                                double(c.received) / size, 1.05, 3);
    if (timed)
        over |=
            bench::overGoal(QByteArray(name + ", time / uncut").constData(), c.wall / uncut, 1.3);
    return over;
}

// The resume figures, from a service in this process that can cut its connections.
bool measureResume(int mib) {
    devservice::Options o;
    o.port = 0;
    o.logRequests = false;
    o.largeFileMb = mib;
    devservice::DevService service(o);
    QString error;
    if (!service.start(&error)) {
        std::printf("service: %s\n", qPrintable(error));
        return false;
    }
    auto signedIn = bench::signIn(service.baseUrl());
    if (!signedIn) return false;
    AssistantApiService api(signedIn->client);
    const auto where = bench::wait(api.getDownloadUrl(QStringLiteral("bench-large")));
    if (where.isFailure()) return false;
    QString url = where.value().downloadUrl;
    if (!url.startsWith(QLatin1String("http"))) url.prepend(service.baseUrl());
    const QString route = QUrl(url).path();
    const qint64 size = where.value().fileSize;
    const DownloadChecks checks{size, where.value().fileMd5, std::nullopt};
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench-large.exe"));
    const QList<qint64> cuts{size / 4, size / 2, size * 3 / 4};

    // The first download of a new service warms it and the file system up; the second is the
    // reference.
    const Cut warm = cutDownload(service, url, route, path, checks, {});
    const Cut uncut = cutDownload(service, url, route, path, checks, {});
    std::printf(
        "resume: uncut download from the service in this process: %s in %.2f s (the "
        "first one %.2f s)\n",
        uncut.ok && warm.ok ? "verified" : "FAILED", uncut.wall, warm.wall);
    const Cut cut = cutDownload(service, url, route, path, checks, cuts);
    bool over = reportCut("resume: cut at 25 %, 50 %, 75 %, retried", cut, size, uncut.wall, true);
    // Started again, each run goes on from the digests' state the last one kept: the same
    // time goal as within one run, and nothing read again.
    const Cut restarted = restartedDownload(url, path, checks, cuts);
    over |= reportCut("resume: quit at 25 %, 50 %, 75 % and started again", restarted, size,
                      uncut.wall, true);
    over |= bench::overGoal("resume: quit and started again, size read again / size",
                            double(restarted.prefixRead) / size, 0.0, 3);
    return uncut.ok && cut.ok && restarted.ok && !over;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int mib = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1024;
    const QString logDir = qEnvironmentVariable("TARNWICK_LOG_DIR");
    if (!logDir.isEmpty()) {
        AppLogger::installHandler();
        AppLogger::openFile(logDir);
    }
    std::printf("log file: %s\n", logDir.isEmpty() ? "off" : qPrintable(logDir));
    const OwnAgainstToolkit own = digestsAgainst(mib);
    bool over = bench::overGoal("MD5, own / QCryptographicHash", own.md5, 1.05);
    over |= bench::overGoal("SHA-256 portable code, own / QCryptographicHash", own.sha256, 1.05);
    bench::ServiceProcess service;
    if (!service.start({QStringLiteral("--large-file-mb"), QString::number(mib)})) return 1;
    auto signedIn = bench::signIn(service.base);
    if (!signedIn) return 1;
    AssistantApiService api(signedIn->client);
    const auto where = bench::wait(api.getDownloadUrl(QStringLiteral("bench-large")));
    if (where.isFailure()) return 1;
    QString url = where.value().downloadUrl;
    if (!url.startsWith(QLatin1String("http"))) url.prepend(service.base);

    QTemporaryDir dir;
    HttpClientOptions options;  // as the assistant downloader's own client
    options.connectTimeout = options.sendTimeout = std::chrono::seconds(30);
    options.receiveTimeout = std::chrono::seconds(600);
    HttpClient http(options);
    const QString path = dir.filePath(QStringLiteral("bench-large.exe"));

    // Where the time goes: the same transfer with the size check only, no digest.
    const Run bare = measure(http, url, path, {where.value().fileSize, std::nullopt, std::nullopt});
    std::printf("transfer with the size check only: %.2f s\n", bare.wall);
    QFile::remove(path);

    const double md5Floor = digestFloor(mib, false);
    const Run assistant =
        measure(http, url, path, {where.value().fileSize, where.value().fileMd5, std::nullopt});
    over |= report("assistant with MD5", assistant, md5Floor);
    QFile::remove(path);
    // As the client fetches an assistant: MD5 checked, SHA-256 worked out for its record (the
    // details dialog and the changed-digest prompt), against the MD5 floor all the same.
    DownloadOptions recorded;
    recorded.reportSha256 = true;
    const Run client = measure(
        http, url, path, {where.value().fileSize, where.value().fileMd5, std::nullopt}, recorded);
    over |= report("assistant as the client fetches it (SHA-256 recorded)", client, md5Floor);

    // The installer case checks SHA-256 too: its value is read from the file just saved.
    QString sha256;
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return 1;
        QCryptographicHash h(QCryptographicHash::Sha256);
        h.addData(&f);
        sha256 = QString::fromLatin1(h.result().toHex());
    }
    QFile::remove(path);
    const double bothFloor = digestFloor(mib, true);
    const Run installer =
        measure(http, url, path, {where.value().fileSize, where.value().fileMd5, sha256});
    over |= report("installer with SHA-256 and MD5", installer, bothFloor);
    QFile::remove(path);
    const bool resumed = measureResume(mib);
    AppLogger::closeFile();
    // Non-zero when a download failed or a figure is over its goal.
    return assistant.ok && client.ok && installer.ok && resumed && !over ? 0 : 1;
}

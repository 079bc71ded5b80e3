// Whole-catalog fetch and a large assistant download through the client, each against curl on
// the same local service (a separate process) in the same run.
//   bench_scripts [catalog-size] [large-file-mb]

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

#include "bench_support.h"
#include "datasources/script_remote_datasource.h"
#include "downloads/script_downloader.h"
#include "services/api_client.h"
#include "services/assistant_api_service.h"
#include "services/token_manager.h"

using namespace tarnwick;

namespace {
// Wall time in seconds at nanosecond resolution.
double seconds(const QElapsedTimer& t) {
    return t.nsecsElapsed() / 1e9;
}

// The same pages through a bare QNetworkAccessManager, one after another, bodies not read.
QCoro::Task<> barePages(QNetworkAccessManager& nam, QString base, QByteArray token, int pages) {
    // Each page is awaited before the next is requested, so the total is the sum of sequential
    // round trips, with no parsing of the bodies.
    for (int p = 1; p <= pages; ++p) {
        QNetworkRequest request(
            QUrl(QStringLiteral(
                     "%1/api/v1/assistants?page=%2&page_size=20&sort_by=sort_order&sort_order=desc")
                     .arg(base)
                     .arg(p)));
        request.setRawHeader("Authorization", "Bearer " + token);
        // The reply is owned here and deleted at the end of each iteration.
        std::unique_ptr<QNetworkReply> reply(nam.get(request));
        co_await qCoro(reply.get()).waitForFinished();
        (void)reply->readAll();
    }
}

// Runs curl with the given arguments and returns the wall time.
double timeCurl(const QStringList& arguments) {
    QElapsedTimer t;
    t.start();
    QProcess curl;
    // The measured time includes starting the curl process, so curl pays for its launch just as
    // the client pays for its setup.
    curl.start(QStringLiteral("curl"), arguments);
    curl.waitForFinished(-1);
    // A nonzero exit is only reported; the time is still returned and used in the ratio.
    if (curl.exitCode() != 0)
        std::fprintf(stderr, "curl failed: %s\n", curl.readAllStandardError().constData());
    return seconds(t);
}
}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int catalogSize = argc > 1 ? atoi(argv[1]) : 10000;
    const int largeMb = argc > 2 ? atoi(argv[2]) : 1024;
    QStringList serviceArguments{QStringLiteral("--catalog-size"), QString::number(catalogSize)};
    // With 0 MiB the service gets no large file and the download section below is skipped.
    if (largeMb > 0)
        serviceArguments << QStringLiteral("--large-file-mb") << QString::number(largeMb);
    bench::ServiceProcess service;
    if (!service.start(serviceArguments)) return 1;
    const QString base = service.base;
    auto signedIn = bench::signIn(base);
    if (!signedIn) return 1;
    auto client = signedIn->client;
    const QString token = signedIn->accessToken;

    // --- whole catalog -------------------------------------------------------------------
    ScriptRemoteDatasource remote(std::make_shared<AssistantApiService>(client));
    // Pages of 20, rounded up and counting one more entry when the large assistant is served:
    // 10000 + 1 entries give (10001 + 19) / 20 = 501 pages.
    const int pages = (catalogSize + (largeMb > 0 ? 1 : 0) + 19) / 20;
    QTemporaryDir dir;
    QFile urls(dir.filePath(QStringLiteral("urls.txt")));
    urls.open(QIODevice::WriteOnly);
    // Each page becomes one curl config stanza with its output sent to /dev/null, so a single curl
    // process fetches every page in turn.
    for (int p = 1; p <= pages; ++p)
        urls.write(QStringLiteral("url = "
                                  "\"%1/api/v1/"
                                  "assistants?page=%2&page_size=20&sort_by=sort_order&sort_order="
                                  "desc\"\noutput = \"/dev/null\"\n")
                       .arg(base)
                       .arg(p)
                       .toUtf8());
    urls.close();
    const QStringList curlCatalog{QStringLiteral("-s"), QStringLiteral("-H"),
                                  QStringLiteral("Authorization: Bearer ") + token,
                                  QStringLiteral("-K"), urls.fileName()};
    // Curl and the client each fetch the catalog once untimed before the three measured rounds.
    timeCurl(curlCatalog);  // warm-up
    bench::wait(remote.getAssistantList());
    for (int round = 1; round <= 3; ++round) {
        const double curlTime = timeCurl(curlCatalog);
        QElapsedTimer t;
        t.start();
        const QList<AssistantItem> all = bench::wait(remote.getAssistantList());
        const double clientTime = seconds(t);
        // A fresh manager in each round, so the bare timing also includes setting up its
        // connection.
        QNetworkAccessManager nam;
        t.restart();
        QCoro::waitFor(barePages(nam, base, token.toUtf8(), pages));
        const double bareTime = seconds(t);
        // The ratio is client time over curl time: above 1 means the client took longer than curl.
        std::printf(
            "catalog round %d: %d entries in %d pages: client %.3f s, curl %.3f s, ratio %.2f "
            "(bare QNetworkAccessManager, no parsing: %.3f s)\n",
            round, int(all.size()), pages, clientTime, curlTime, clientTime / curlTime, bareTime);
    }

    // Where the client's extra time goes: reading one page's body, 500 times.
    {
        QNetworkAccessManager nam;
        QNetworkRequest request(
            QUrl(base + QStringLiteral("/api/v1/assistants?page=1&page_size=20")));
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        std::unique_ptr<QNetworkReply> reply(nam.get(request));
        QCoro::waitFor(qCoro(reply.get()).waitForFinished());
        HttpResponse response;
        response.body = reply->readAll();
        QElapsedTimer t;
        t.start();
        qint64 items = 0;
        // The stored body is decoded as many times as the catalog has pages, so this time can be
        // set against the gap between the client and the bare fetch.
        for (int i = 0; i < pages; ++i) {
            const ApiResponse envelope = ApiResponse::fromJson(response.data().toObject());
            items += AssistantListResponse::fromJson(envelope.data.toObject()).items.size();
        }
        std::printf("reading %d page bodies (%lld entries, %lld bytes each): %.3f s\n", pages,
                    items, static_cast<long long>(response.body.size()), seconds(t));
    }

    // --- large download ------------------------------------------------------------------
    if (largeMb > 0) {
        AssistantApiService api(client);
        // The download location comes from the API; a failure ends the run with 1.
        const auto where = bench::wait(api.getDownloadUrl(QStringLiteral("bench-large")));
        if (where.isFailure()) return 1;
        ScriptDownloader::Options options;
        options.gatewayBaseUrl = QUrl(base);
        ScriptDownloader downloader(options, std::make_shared<bench::FolderPaths>(dir.path()));
        // The location is resolved against the gateway base, so curl and the client fetch the same
        // absolute URL.
        const QString url = downloader.resolveUrl(where.value().downloadUrl);
        const QString curlFile = dir.filePath(QStringLiteral("curl.bin"));
        // The file size in bytes divided by 1048576 gives MiB for the throughput figures.
        const double mib = where.value().fileSize / 1048576.0;
        const qint64 before = bench::residentKiB();
        for (int round = 1; round <= 3; ++round) {
            // Each transfer starts with the disk's write-back done, so neither pays for the other.
            QProcess::execute(QStringLiteral("sync"), {});
            const double curlTime =
                timeCurl({QStringLiteral("-s"), QStringLiteral("-o"), curlFile, url});
            // The curl copy is removed before the client's transfer, so the disk never holds both
            // copies.
            QFile::remove(curlFile);
            QProcess::execute(QStringLiteral("sync"), {});
            QElapsedTimer t;
            t.start();
            ScriptDownload file;
            // The request carries the expected size and MD5, so the client's time includes
            // checking both; the third field is left empty.
            file.request = {url, {where.value().fileSize, where.value().fileMd5, std::nullopt}};
            file.scriptId = QStringLiteral("bench-large");
            file.scriptName = QStringLiteral("bench");
            const QString path = bench::wait(downloader.download(file, {}));
            const double clientTime = seconds(t);
            QFile::remove(path);
            // The throughput ratio is curl time over client time: curl 2 s against client 2.5 s
            // gives 0.80, and 1.00 means parity.
            std::printf(
                "download round %d, %.0f MiB: client %.2f s (%.0f MiB/s, size and MD5 checked), "
                "curl %.2f s "
                "(%.0f MiB/s), throughput ratio %.2f\n",
                round, mib, clientTime, mib / clientTime, curlTime, mib / curlTime,
                curlTime / clientTime);
        }
        // The peak covers the whole process, so a peak reached during the catalog phase would also
        // show up here.
        const qint64 peak = bench::peakResidentKiB();
        std::printf(
            "client resident memory: %.1f MiB before the downloads, peak %.1f MiB, growth %.1f "
            "MiB\n",
            before / 1024.0, peak / 1024.0, (peak - before) / 1024.0);

        // The digest alone, for comparison: the check costs this much on this machine.
        QByteArray chunk(1 << 20, 'x');
        QCryptographicHash md5(QCryptographicHash::Md5);
        QElapsedTimer t;
        t.start();
        // largeMb one-MiB chunks hash exactly as many bytes as the download, giving the cost of
        // the MD5 check alone.
        for (int i = 0; i < largeMb; ++i) md5.addData(chunk);
        std::printf("MD5 of %d MiB in memory: %.2f s\n", largeMb, seconds(t));
    }
    // Both references to the signed-in client are dropped while the service process and the
    // application object still exist.
    client.reset();
    signedIn.reset();
    return 0;
}

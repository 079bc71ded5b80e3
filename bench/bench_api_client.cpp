// Requests per second through ApiClient (logging and token interceptors) against the same
// requests through a bare QNetworkAccessManager, both against the local service in this run.
//   bench_api_client [requests-per-round] [rounds]

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <cstdio>
#include <vector>

#include "bench_support.h"
#include "services/api_client.h"

using namespace tarnwick;

namespace {
constexpr int kInFlight = 6;  // QNetworkAccessManager's connections per host

// Awaits each reply before sending the next, so one worker keeps exactly one request open; the
// unique_ptr deletes each reply at the end of its iteration.
QCoro::Task<> bareWorker(QNetworkAccessManager& nam, QUrl url, QByteArray token, int count) {
    for (int i = 0; i < count; ++i) {
        QNetworkRequest request(url);
        request.setRawHeader("Content-Type", "application/json");
        request.setRawHeader("Accept", "application/json");
        request.setRawHeader("Authorization", "Bearer " + token);
        std::unique_ptr<QNetworkReply> reply(nam.get(request));
        co_await qCoro(reply.get()).waitForFinished();
        (void)reply->readAll();
    }
}

// The same one-at-a-time loop through ApiClient's interceptor chain, with each result discarded.
QCoro::Task<> clientWorker(ApiClient& client, int count) {
    for (int i = 0; i < count; ++i)
        (void)co_await client.http().get(QStringLiteral("/api/v1/auth/me"));
}

// Starts kInFlight workers that share `requests`. Integer division drops the remainder: 3000 gives
// 500 each, and 100 gives 16 each, so 96 requests are counted.
template <class MakeWorker>
double run(int requests, MakeWorker make) {
    QElapsedTimer timer;
    timer.start();
    std::vector<QCoro::Task<>> workers;
    for (int w = 0; w < kInFlight; ++w) workers.push_back(make(requests / kInFlight));
    // The timer keeps running until the last worker has finished, so the rate covers the whole
    // batch.
    for (auto& w : workers) QCoro::waitFor(w);
    return (requests / kInFlight) * kInFlight / (timer.nsecsElapsed() / 1e9);
}
}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int requests = argc > 1 ? atoi(argv[1]) : 3000;
    const int rounds = argc > 2 ? atoi(argv[2]) : 5;

    bench::ServiceProcess service;
    if (!service.start({})) return 1;
    const QString base = service.base;
    auto signedIn = bench::signIn(base);
    if (!signedIn) return 1;
    auto client = signedIn->client;
    const QByteArray token = signedIn->accessToken.toUtf8();
    const QUrl url(base + QStringLiteral("/api/v1/auth/me"));

    QNetworkAccessManager nam;
    // Warm up both paths (connections, caches).
    run(300, [&](int n) { return bareWorker(nam, url, token, n); });
    // These warm-up rates are discarded.
    run(300, [&](int n) { return clientWorker(*client, n); });

    std::vector<double> bare, chain;
    // Alternating the two paths in every round lets slow changes in the machine affect both alike.
    for (int r = 0; r < rounds; ++r) {
        bare.push_back(run(requests, [&](int n) { return bareWorker(nam, url, token, n); }));
        chain.push_back(run(requests, [&](int n) { return clientWorker(*client, n); }));
        std::printf("round %d: bare %.0f req/s, ApiClient %.0f req/s\n", r + 1, bare.back(),
                    chain.back());
    }
    std::sort(bare.begin(), bare.end());
    std::sort(chain.begin(), chain.end());
    // Takes the middle element of the sorted rates, the upper middle when the count is even. With
    // 5 rounds it is index 2.
    const double bareMedian = bare[bare.size() / 2], chainMedian = chain[chain.size() / 2];
    // Cost is the relative drop in throughput: bare 1000 req/s against ApiClient 900 req/s prints
    // 10.0 %.
    std::printf("median: bare %.0f req/s, ApiClient %.0f req/s, chain cost %.1f %%\n", bareMedian,
                chainMedian, (1.0 - chainMedian / bareMedian) * 100.0);
    client.reset();
    signedIn.reset();
    return 0;
}

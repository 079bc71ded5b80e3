// Requests per second through ApiClient (logging and token interceptors) against the same
// requests through a bare QNetworkAccessManager, both against the local service in this run.
//   bench_api_client [requests-per-round] [rounds]

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpServer>
#include <cstdio>
#include <vector>

#include "bench_support.h"
#include "event_bus.h"
#include "services/api_client.h"
#include "services/auth_api_service.h"
#include "services/secure_data_service.h"
#include "services/token_manager.h"

using namespace tarnwick;

namespace {
constexpr int kInFlight = 6;  // QNetworkAccessManager's connections per host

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

QCoro::Task<> clientWorker(ApiClient& client, int count) {
    for (int i = 0; i < count; ++i)
        (void)co_await client.http().get(QStringLiteral("/api/v1/auth/me"));
}

template <class MakeWorker>
double run(int requests, MakeWorker make) {
    QElapsedTimer timer;
    timer.start();
    std::vector<QCoro::Task<>> workers;
    for (int w = 0; w < kInFlight; ++w) workers.push_back(make(requests / kInFlight));
    for (auto& w : workers) QCoro::waitFor(w);
    return (requests / kInFlight) * kInFlight / (timer.nsecsElapsed() / 1e9);
}
}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int requests = argc > 1 ? atoi(argv[1]) : 3000;
    const int rounds = argc > 2 ? atoi(argv[2]) : 5;

    // The service runs as its own process, so it does not share the client's threads.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const int port = probe.serverPort();
    probe.close();
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);
    QProcess service;
    service.setProgram(QStringLiteral(TARNWICK_DEVSERVICE_PATH));
    service.setArguments(
        {QStringLiteral("--port"), QString::number(port), QStringLiteral("--quiet")});
    service.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    service.start();
    if (!service.waitForReadyRead(60000)) {
        std::fprintf(stderr, "the local service did not start\n");
        return 1;
    }

    auto secure = std::make_shared<SecureDataService>(std::make_shared<bench::MemoryStore>());
    auto tokens = std::make_shared<TokenManager>(secure);
    HttpClientOptions http;
    http.baseUrl = QUrl(base);
    auto client = std::make_shared<ApiClient>(std::make_shared<EventBus>(), tokens, http);
    AuthApiService auth(client);
    bench::wait(auth.registerUser(QStringLiteral("bench001"), QStringLiteral("bench001")));
    auto login =
        bench::wait(auth.login(QStringLiteral("d"), QStringLiteral("bench"), QStringLiteral("pc"),
                               QStringLiteral("bench001"), QStringLiteral("bench001")));
    if (login.isFailure()) {
        std::fprintf(stderr, "sign-in failed: %s\n", qPrintable(login.failure().message()));
        return 1;
    }
    QCoro::waitFor(tokens->saveTokens(login.value().accessToken, login.value().expiresAt,
                                      login.value().refreshToken));
    const QByteArray token = login.value().accessToken.toUtf8();
    const QUrl url(base + QStringLiteral("/api/v1/auth/me"));

    QNetworkAccessManager nam;
    // Warm up both paths (connections, caches).
    run(300, [&](int n) { return bareWorker(nam, url, token, n); });
    run(300, [&](int n) { return clientWorker(*client, n); });

    std::vector<double> bare, chain;
    for (int r = 0; r < rounds; ++r) {
        bare.push_back(run(requests, [&](int n) { return bareWorker(nam, url, token, n); }));
        chain.push_back(run(requests, [&](int n) { return clientWorker(*client, n); }));
        std::printf("round %d: bare %.0f req/s, ApiClient %.0f req/s\n", r + 1, bare.back(),
                    chain.back());
    }
    std::sort(bare.begin(), bare.end());
    std::sort(chain.begin(), chain.end());
    const double bareMedian = bare[bare.size() / 2], chainMedian = chain[chain.size() / 2];
    std::printf("median: bare %.0f req/s, ApiClient %.0f req/s, chain cost %.1f %%\n", bareMedian,
                chainMedian, (1.0 - chainMedian / bareMedian) * 100.0);
    client.reset();
    service.terminate();
    service.waitForFinished();
    return 0;
}

#pragma once

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QObject>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "http/host_slots.h"
#include "http/http_types.h"
#include "http/interceptor.h"

class QIODevice;

namespace tarnwick {

struct HttpClientOptions {
    QUrl baseUrl;
    std::chrono::milliseconds connectTimeout{15000};
    std::chrono::milliseconds sendTimeout{15000};
    std::chrono::milliseconds receiveTimeout{15000};
    QMap<QByteArray, QByteArray> defaultHeaders;
    // The whole request, whatever its phases do: a server trickling bytes cannot hold it longer.
    // Zero: no overall limit.
    std::chrono::milliseconds totalTimeout{0};
    // When positive, a byte alone does not restart the receive time-out: it restarts only once
    // this many bytes have come since it last started, so a server trickling a byte now and then
    // cannot hold the request longer than `receiveTimeout` per that many bytes.
    qint64 minReceiveBytes = 0;
    // Bodies kept in memory (not streamed to a file) above this size fail before they are read
    // whole. Zero: no limit.
    qint64 maxBodyBytes = 0;
    // Redirects followed at most; with `sameOriginRedirectsOnly` a redirect to another scheme,
    // host or port fails (it would carry the request's credentials there).
    int maxRedirects = 10;
    bool sameOriginRedirectsOnly = false;
};

// Received bytes and the announced total (-1 when the server gave none).
using ProgressCallback = std::function<void(qint64 received, qint64 total)>;
// Looks at a successful (2xx) answer's status and headers before its first byte reaches the sink;
// a text ends the transfer as a bad response with that text.
using HeaderCheck = std::function<std::optional<QString>(
    int status, const QList<QPair<QByteArray, QByteArray>>& headers)>;

// HTTP over QNetworkAccessManager with watchdog time-outs and an interceptor chain.
// Every HTTP status is delivered as a response; transport problems throw TransportError.
// A time-out and a cancel both abort the reply; the watchdog records which one it was.
class HttpClient : public QObject {
    Q_OBJECT
public:
    explicit HttpClient(HttpClientOptions options, QObject* parent = nullptr);

    void addInterceptor(std::shared_ptr<Interceptor> interceptor);
    const HttpClientOptions& options() const { return _options; }
    // Replies of this client that still exist (finished ones go once their call has read them).
    int liveReplyCount() const;

    // The request through the whole chain.
    QCoro::Task<HttpResponse> fetch(HttpRequest request, std::shared_ptr<CancelToken> cancel = {});

    QCoro::Task<HttpResponse> get(QString path, QList<QPair<QString, QString>> query = {});
    QCoro::Task<HttpResponse> post(QString path, std::optional<QJsonValue> json = std::nullopt);
    QCoro::Task<HttpResponse> del(QString path);
    QCoro::Task<HttpResponse> head(QString path);

    // Streams a successful (2xx) body into `sink` as it arrives, with progress; a sink that
    // queues (bytesToWrite) is fed only while it has room. The returned response has an empty
    // body then; any other status keeps its body in the response and writes nothing. Skips the
    // interceptors. `onHeaders` (may be empty) sees a 2xx answer before its body.
    QCoro::Task<HttpResponse> download(HttpRequest request, QIODevice* sink,
                                       ProgressCallback onProgress,
                                       std::shared_ptr<CancelToken> cancel = {},
                                       HeaderCheck onHeaders = {});

private:
    struct Streaming {
        QIODevice* sink = nullptr;
        ProgressCallback onProgress;
        HeaderCheck onHeaders;
    };
    // `streaming` (may be null) lives in the caller's frame for the whole transfer.
    QCoro::Task<HttpResponse> transport(HttpRequest request, std::shared_ptr<CancelToken> cancel,
                                        const Streaming* streaming);

    HttpClientOptions _options;
    QNetworkAccessManager _network;
    // As many as the network layer's connections a host: a request waits here, its time limits
    // not yet started, until a connection is free for it.
    HostSlots _slots{6};
    std::vector<std::shared_ptr<Interceptor>> _interceptors;
};

}  // namespace tarnwick

#include "http/http_client.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QTimer>
#include <QTimerEvent>

namespace tarnwick {

namespace {
// How much a queueing sink may hold before the reply waits for it.
constexpr qint64 kMaxQueuedBytes = 4 << 20;
}  // namespace

QCoro::Task<RequestStep> Interceptor::onRequest(HttpRequest request) {
    co_return RequestStep::passOn(std::move(request));
}
QCoro::Task<ResponseStep> Interceptor::onResponse(HttpResponse response) {
    co_return ResponseStep::passOn(std::move(response));
}
QCoro::Task<ErrorStep> Interceptor::onError(TransportError error, HttpRequest) {
    co_return ErrorStep::passOn(std::move(error));
}

namespace {

struct LaterDeleter {
    void operator()(QObject* o) const { o->deleteLater(); }
};

QString messageOf(TransportErrorKind kind);

// Guards one reply: connect, send and receive phases each have their own time limit, and a
// cancel token can end it. Whatever ends the reply is remembered, so the abort that follows
// can be told apart from a real network error.
class Watchdog : public QObject {
public:
    enum class Phase { Connecting, Sending, Receiving };

    Watchdog(QNetworkReply* reply, const HttpClientOptions& options, CancelToken* cancel,
             bool hasBody)
        : _reply(reply), _options(options) {
        if (hasBody)
            connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64) {
                if (sent > 0 && _phase != Phase::Receiving) enter(Phase::Sending);
            });
        connect(reply, &QNetworkReply::requestSent, this, [this] { enter(Phase::Receiving); });
        connect(reply, &QNetworkReply::metaDataChanged, this, [this] { enter(Phase::Receiving); });
        connect(reply, &QNetworkReply::readyRead, this, [this] { enter(Phase::Receiving); });
        if (_options.minReceiveBytes > 0)
            connect(reply, &QNetworkReply::downloadProgress, this,
                    [this](qint64 received, qint64) { noteReceived(received); });
        if (cancel) {
            connect(cancel, &CancelToken::cancelled, this,
                    [this] { end(TransportErrorKind::Cancelled); });
            if (cancel->isCancelled()) _ended = TransportErrorKind::Cancelled;
        }
        arm(_options.connectTimeout);
        if (_options.totalTimeout.count() > 0) _totalTimerId = startTimer(_options.totalTimeout);
    }

    std::optional<TransportErrorKind> endedBy() const { return _ended; }
    QString endMessage() const { return _message.isEmpty() ? messageOf(*_ended) : _message; }

    // Ends the request for a reason of the caller's.
    void end(TransportErrorKind why, const QString& message) {
        if (_ended || _reply->isFinished()) return;
        _message = message;
        end(why);
    }

protected:
    void timerEvent(QTimerEvent* event) override {
        if (event->timerId() == _totalTimerId) {
            // The phases kept moving, but the whole request took too long (a trickling answer).
            killTimer(_totalTimerId);
            _totalTimerId = 0;
            end(TransportErrorKind::ReceiveTimeout, QStringLiteral("服务器响应超时"));
            return;
        }
        disarm();
        switch (_phase) {
            case Phase::Connecting:
                end(TransportErrorKind::ConnectionTimeout);
                break;
            case Phase::Sending:
                end(TransportErrorKind::SendTimeout);
                break;
            case Phase::Receiving:
                if (_options.minReceiveBytes > 0 && _received > 0)
                    end(TransportErrorKind::ReceiveTimeout,
                        QStringLiteral("下载速度过慢：%1 秒内收到的数据不足 %2 字节")
                            .arg(_options.receiveTimeout.count() / 1000)
                            .arg(_options.minReceiveBytes));
                else
                    end(TransportErrorKind::ReceiveTimeout);
                break;
        }
    }

private:
    void enter(Phase phase) {
        // With a minimum per window, arrivals restart the receive time-out through
        // noteReceived, not merely by coming.
        if (phase == Phase::Receiving && _phase == Phase::Receiving && _options.minReceiveBytes > 0)
            return;
        _phase = phase;
        _receivedAtArm = _received;
        arm(phase == Phase::Sending ? _options.sendTimeout : _options.receiveTimeout);
    }
    void noteReceived(qint64 received) {
        _received = received;
        if (_phase != Phase::Receiving || _received - _receivedAtArm < _options.minReceiveBytes)
            return;
        _receivedAtArm = _received;
        arm(_options.receiveTimeout);
    }
    void arm(std::chrono::milliseconds limit) {
        disarm();
        if (limit.count() > 0) _timerId = startTimer(limit);
    }
    void disarm() {
        if (_timerId) killTimer(_timerId);
        _timerId = 0;
    }
    void end(TransportErrorKind why) {
        if (_ended || _reply->isFinished()) return;
        _ended = why;
        disarm();
        if (_totalTimerId) killTimer(_totalTimerId);
        _totalTimerId = 0;
        _reply->abort();
    }

    QNetworkReply* _reply;
    const HttpClientOptions& _options;
    int _timerId = 0;
    int _totalTimerId = 0;
    Phase _phase = Phase::Connecting;
    qint64 _received = 0;       // bytes of the answer so far
    qint64 _receivedAtArm = 0;  // ... when the current time-out started
    std::optional<TransportErrorKind> _ended;
    QString _message;
};

// Errors that QNetworkAccessManager raises for an HTTP status: the answer is still a response.
bool isStatusError(QNetworkReply::NetworkError e) {
    const int code = static_cast<int>(e);
    return (code >= 201 && code <= 299) || (code >= 401 && code <= 499) ||
           e == QNetworkReply::ProtocolInvalidOperationError;
}

TransportErrorKind kindOf(QNetworkReply::NetworkError e) {
    switch (e) {
        case QNetworkReply::SslHandshakeFailedError:
            return TransportErrorKind::BadCertificate;
        case QNetworkReply::OperationCanceledError:
            return TransportErrorKind::Cancelled;
        case QNetworkReply::InsecureRedirectError:
        case QNetworkReply::TooManyRedirectsError:
            return TransportErrorKind::BadResponse;
        case QNetworkReply::ConnectionRefusedError:
        case QNetworkReply::RemoteHostClosedError:
        case QNetworkReply::HostNotFoundError:
        case QNetworkReply::TimeoutError:
        case QNetworkReply::TemporaryNetworkFailureError:
        case QNetworkReply::NetworkSessionFailedError:
        case QNetworkReply::BackgroundRequestNotAllowedError:
        case QNetworkReply::ProxyConnectionRefusedError:
        case QNetworkReply::ProxyConnectionClosedError:
        case QNetworkReply::ProxyNotFoundError:
        case QNetworkReply::ProxyTimeoutError:
            return TransportErrorKind::ConnectionError;
        default:
            return TransportErrorKind::Unknown;
    }
}

QString messageOf(TransportErrorKind kind) {
    switch (kind) {
        case TransportErrorKind::ConnectionTimeout:
            return QStringLiteral("连接超时");
        case TransportErrorKind::SendTimeout:
            return QStringLiteral("发送超时");
        case TransportErrorKind::ReceiveTimeout:
            return QStringLiteral("接收超时");
        case TransportErrorKind::Cancelled:
            return QStringLiteral("请求已取消");
        default:
            return {};
    }
}

// The body length a 2xx answer announced; -1 when it announced none, when no body comes (HEAD,
// 204), or when the network layer decodes the body (the length is then the encoded one's).
qint64 announcedBodyLength(const QNetworkReply* reply, const QByteArray& method) {
    if (method == "HEAD") return -1;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200 || status >= 300 || status == 204) return -1;
    const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed();
    if (!encoding.isEmpty() && encoding.compare("identity", Qt::CaseInsensitive) != 0) return -1;
    bool ok = false;
    const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
    return ok && length >= 0 ? length : -1;
}

// A body that stopped short of its announced length: the connection went during the transfer.
TransportError cutShort(qint64 received, qint64 announced) {
    return TransportError(TransportErrorKind::ConnectionError,
                          QStringLiteral("连接在传输中断开（收到 %1 字节，应有 %2 字节）")
                              .arg(received)
                              .arg(announced));
}

QByteArray encodeJson(const QJsonValue& v) {
    if (v.isObject()) return QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact);
    if (v.isArray()) return QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact);
    const QByteArray a = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    return a.mid(1, a.size() - 2);
}

}  // namespace

HttpClient::HttpClient(HttpClientOptions options, QObject* parent)
    : QObject(parent), _options(std::move(options)) {
    _network.setAutoDeleteReplies(false);
}

void HttpClient::addInterceptor(std::shared_ptr<Interceptor> interceptor) {
    _interceptors.push_back(std::move(interceptor));
}

QCoro::Task<HttpResponse> HttpClient::fetch(HttpRequest request,
                                            std::shared_ptr<CancelToken> cancel) {
    // The interceptors may be added to while a request runs; walk a copy.
    const auto chain = _interceptors;
    for (const auto& interceptor : chain) {
        RequestStep step = co_await interceptor->onRequest(std::move(request));
        if (step.kind == StepKind::Resolve) co_return std::move(*step.response);
        if (step.kind == StepKind::Reject) throw std::move(*step.error);
        request = std::move(step.request);
    }

    std::optional<HttpResponse> response;
    std::optional<TransportError> error;
    try {
        response = co_await transport(request, cancel, nullptr);
    } catch (const TransportError& e) {
        error = e;
    }

    if (response) {
        for (const auto& interceptor : chain) {
            ResponseStep step = co_await interceptor->onResponse(std::move(*response));
            if (step.kind == StepKind::Resolve) co_return std::move(step.response);
            if (step.kind == StepKind::Reject) throw std::move(*step.error);
            response = std::move(step.response);
        }
        co_return std::move(*response);
    }

    for (const auto& interceptor : chain) {
        ErrorStep step = co_await interceptor->onError(std::move(*error), request);
        if (step.kind == StepKind::Resolve) co_return std::move(*step.response);
        if (step.kind == StepKind::Reject) throw std::move(*step.error);
        error = std::move(step.error);
    }
    throw std::move(*error);
}

int HttpClient::liveReplyCount() const {
    return static_cast<int>(_network.findChildren<QNetworkReply*>().size());
}

QCoro::Task<HttpResponse> HttpClient::get(QString path, QList<QPair<QString, QString>> query) {
    HttpRequest r;
    r.method = "GET";
    r.path = std::move(path);
    r.query = std::move(query);
    co_return co_await fetch(std::move(r));
}

QCoro::Task<HttpResponse> HttpClient::post(QString path, std::optional<QJsonValue> json) {
    HttpRequest r;
    r.method = "POST";
    r.path = std::move(path);
    r.json = std::move(json);
    co_return co_await fetch(std::move(r));
}

QCoro::Task<HttpResponse> HttpClient::del(QString path) {
    HttpRequest r;
    r.method = "DELETE";
    r.path = std::move(path);
    co_return co_await fetch(std::move(r));
}

QCoro::Task<HttpResponse> HttpClient::head(QString path) {
    HttpRequest r;
    r.method = "HEAD";
    r.path = std::move(path);
    co_return co_await fetch(std::move(r));
}

QCoro::Task<HttpResponse> HttpClient::download(HttpRequest request, QIODevice* sink,
                                               ProgressCallback onProgress,
                                               std::shared_ptr<CancelToken> cancel,
                                               HeaderCheck onHeaders) {
    // A local, not a temporary argument: GCC 12 destroys braced temporaries passed to a
    // coroutine twice.
    const Streaming streaming{sink, std::move(onProgress), std::move(onHeaders)};
    co_return co_await transport(std::move(request), std::move(cancel), &streaming);
}

QCoro::Task<HttpResponse> HttpClient::transport(HttpRequest request,
                                                std::shared_ptr<CancelToken> cancel,
                                                const Streaming* streaming) {
    const QUrl url = request.url(_options.baseUrl);
    if (cancel && cancel->isCancelled())
        throw TransportError(TransportErrorKind::Cancelled,
                             messageOf(TransportErrorKind::Cancelled));

    // The connection's own host and port, as the network layer tells its connections apart.
    const QString host =
        url.scheme() + QStringLiteral("://") + url.host() + QLatin1Char(':') +
        QString::number(url.port(url.scheme() == QLatin1String("https") ? 443 : 80));
    if (!co_await _slots.take(host, cancel))
        throw TransportError(TransportErrorKind::Cancelled,
                             messageOf(TransportErrorKind::Cancelled));
    const SlotLease lease(&_slots, host);

    QNetworkRequest nr(url);
    nr.setTransferTimeout(0);  // the watchdog owns every time limit
    nr.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                    _options.sameOriginRedirectsOnly ? QNetworkRequest::SameOriginRedirectPolicy
                                                     : QNetworkRequest::NoLessSafeRedirectPolicy);
    nr.setMaximumRedirectsAllowed(_options.maxRedirects);
    for (auto it = _options.defaultHeaders.begin(); it != _options.defaultHeaders.end(); ++it)
        nr.setRawHeader(it.key(), it.value());
    for (auto it = request.headers.begin(); it != request.headers.end(); ++it)
        nr.setRawHeader(it.key(), it.value());

    std::unique_ptr<QNetworkReply, LaterDeleter> reply;
    const QByteArray body = request.json ? encodeJson(*request.json) : QByteArray();
    if (request.method == "HEAD") {
        reply.reset(_network.head(nr));
    } else if (request.method == "GET" && !request.json) {
        reply.reset(_network.get(nr));
    } else if (request.method == "DELETE" && !request.json) {
        reply.reset(_network.deleteResource(nr));
    } else if (request.method == "POST") {
        // An empty body still goes with "Content-Length: 0", which servers require of a POST.
        reply.reset(_network.post(nr, body));
    } else {
        reply.reset(_network.sendCustomRequest(nr, request.method, body));
    }

    Watchdog watchdog(reply.get(), _options, cancel.get(), !body.isEmpty());
    if (watchdog.endedBy()) reply->abort();

    QByteArray errorBody;
    bool streamingBody = false;
    std::optional<QString> sinkError;
    std::optional<QString> headerError;
    bool headersSeen = false;
    QNetworkReply* r = reply.get();
    // One buffer for the whole transfer: no allocation per chunk.
    QByteArray buffer;
    // Progress of a streamed answer counts the bytes handed to the sink. Reports come at most
    // every 100 ms, and the latest count is always reported in the end: a burst followed by a
    // stall still shows what has arrived (the reply's own progress signal drops such a report).
    qint64 streamed = 0;
    qint64 reported = -1;
    QElapsedTimer sinceReport;
    QTimer progressFlush;
    const auto reportProgress = [&, r] {
        if (!streaming || !streaming->onProgress || streamed == reported) return;
        reported = streamed;
        sinceReport.start();
        const QVariant length = r->header(QNetworkRequest::ContentLengthHeader);
        streaming->onProgress(streamed, length.isValid() ? length.toLongLong() : -1);
    };
    const auto noteStreamed = [&](qint64 n) {
        streamed += n;
        if (!streaming->onProgress) return;
        if (!sinceReport.isValid() || sinceReport.elapsed() >= 100)
            reportProgress();
        else if (!progressFlush.isActive())
            progressFlush.start(int(100 - sinceReport.elapsed()));
    };
    // Hands what has arrived to the sink (2xx answers) or keeps it as the response body.
    const auto drain = [&, r] {
        const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        streamingBody = status >= 200 && status < 300;
        if (!streamingBody) {
            errorBody += r->readAll();
            return;
        }
        if (!headersSeen) {
            headersSeen = true;
            if (streaming->onHeaders)
                headerError = streaming->onHeaders(status, r->rawHeaderPairs());
            if (headerError) {
                sinkError = headerError;
                r->abort();
                return;
            }
        }
        if (buffer.isEmpty()) buffer.resize(1 << 20);
        // A sink that queues (a background writer) is fed only while its queue has room; it says
        // when it has taken some with bytesWritten, and the reply holds the rest meanwhile.
        while (!sinkError && r->bytesAvailable() > 0 &&
               streaming->sink->bytesToWrite() < kMaxQueuedBytes) {
            const qint64 n = r->read(buffer.data(), buffer.size());
            if (n <= 0) break;
            if (streaming->sink->write(buffer.constData(), n) != n) {
                sinkError = streaming->sink->errorString();
                r->abort();
                break;
            }
            noteStreamed(n);
        }
    };
    const qint64 cap = streaming ? 0 : _options.maxBodyBytes;
    const QString tooLarge = QStringLiteral("服务器响应过大（超过 %1 MiB）").arg(cap >> 20);
    if (cap > 0) {
        // An answer kept in memory may not grow past the cap: announced or arriving, it ends
        // the request before it is read whole. Progress reports come at most every 100 ms, and
        // a fast connection delivers a whole answer in less, so the announced length and every
        // arrival are looked at too.
        const auto check = [&watchdog, cap, &tooLarge](qint64 received, qint64 total) {
            if (received > cap || total > cap)
                watchdog.end(TransportErrorKind::BadResponse, tooLarge);
        };
        connect(r, &QNetworkReply::metaDataChanged, &watchdog, [check, r] {
            check(0, r->header(QNetworkRequest::ContentLengthHeader).toLongLong());
        });
        connect(r, &QNetworkReply::readyRead, &watchdog,
                [check, r] { check(r->bytesAvailable(), -1); });
        connect(r, &QNetworkReply::downloadProgress, &watchdog, check);
    }
    if (streaming) {
        r->setReadBufferSize(4 << 20);
        connect(r, &QNetworkReply::readyRead, &watchdog, drain);
        connect(streaming->sink, &QIODevice::bytesWritten, &watchdog, drain);
        if (streaming->onProgress) {
            progressFlush.setSingleShot(true);
            connect(&progressFlush, &QTimer::timeout, &watchdog, reportProgress);
        }
    }

    if (!reply->isFinished()) co_await qCoro(reply.get(), &QNetworkReply::finished);

    if (headerError) throw TransportError(TransportErrorKind::BadResponse, *headerError);
    if (sinkError)
        throw TransportError(TransportErrorKind::Unknown,
                             QStringLiteral("写入文件失败: ") + *sinkError);
    if (watchdog.endedBy()) throw TransportError(*watchdog.endedBy(), watchdog.endMessage());

    const QNetworkReply::NetworkError error = reply->error();
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (error != QNetworkReply::NoError && !(isStatusError(error) && statusAttribute.isValid())) {
        // A cut answer: what arrived before the cut still reaches the sink, so that a resume
        // asks only for the rest.
        while (streaming && streamingBody && !sinkError && r->bytesAvailable() > 0) {
            drain();
            if (r->bytesAvailable() > 0) co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        }
        const TransportErrorKind kind = kindOf(error);
        if (error == QNetworkReply::InsecureRedirectError)
            throw TransportError(kind, QStringLiteral("服务器把请求转向了其他地址，已拒绝跟随"));
        if (error == QNetworkReply::TooManyRedirectsError)
            throw TransportError(kind, QStringLiteral("服务器重定向次数过多"));
        throw TransportError(kind, reply->errorString());
    }

    // Qt's HTTP/1 reader may finish a reply whose connection closed in the middle of its body
    // without an error: when it finds the socket closed and drained while reading a body, it
    // takes the close for the end of a body sent without a length, whatever length was
    // announced. Which of its paths sees the close first is a matter of timing (a loaded
    // machine), so the length is checked here, for every 2xx answer.
    const qint64 announced = announcedBodyLength(r, request.method);
    HttpResponse response;
    response.status = statusAttribute.toInt();
    response.headers = reply->rawHeaderPairs();
    response.request = std::move(request);
    if (streaming) {
        drain();
        // The rest waits in the reply while a queueing sink works through what it holds. A short
        // sleep, not an await on bytesWritten: that signal comes in bursts, and a signal awaiter
        // must not outlive a burst.
        while (!sinkError && streamingBody && r->bytesAvailable() > 0) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(1));
            drain();
        }
        if (headerError) throw TransportError(TransportErrorKind::BadResponse, *headerError);
        if (sinkError)
            throw TransportError(TransportErrorKind::Unknown,
                                 QStringLiteral("写入文件失败: ") + *sinkError);
        // What reached the sink stays there, so that a resume asks only for the rest.
        if (streamingBody && announced >= 0 && streamed < announced)
            throw cutShort(streamed, announced);
        progressFlush.stop();
        if (streamingBody) reportProgress();
        if (!streamingBody) response.body = errorBody;
    } else {
        if (cap > 0 && reply->bytesAvailable() > cap)
            throw TransportError(TransportErrorKind::BadResponse, tooLarge);
        response.body = reply->readAll();
        if (announced >= 0 && response.body.size() < announced)
            throw cutShort(response.body.size(), announced);
    }
    co_return response;
}

}  // namespace tarnwick

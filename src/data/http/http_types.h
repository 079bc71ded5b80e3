#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <optional>

namespace tarnwick {

// One HTTP request as the interceptors see it.
struct HttpRequest {
    QByteArray method = "GET";
    QString path;  // relative to the client's base address, or an absolute URL
    QList<QPair<QString, QString>> query;
    std::optional<QJsonValue> json;  // a JSON body
    QMap<QByteArray, QByteArray> headers;
    QVariantMap extra;  // per-request values, e.g. "hasRetried"

    // The full address, resolved against `baseUrl`.
    QUrl url(const QUrl& baseUrl) const;
};

// One HTTP answer. Every status is an answer; only transport problems are errors.
struct HttpResponse {
    int status = 0;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    HttpRequest request;

    // The decoded body: a JSON value when the body is JSON, its text when it is not, null when
    // there is no body.
    QJsonValue data() const;
    // A body that is no message of the service: an HTML page, or one that says it is JSON and
    // does not parse (cut short, broken).
    bool isBrokenDocument() const;
    QByteArray header(const QByteArray& name) const;
};

// Cancels the requests it was given to. Shared between the caller and the client.
class CancelToken : public QObject {
    Q_OBJECT
public:
    void cancel();
    bool isCancelled() const { return _cancelled; }

Q_SIGNALS:
    void cancelled();

private:
    bool _cancelled = false;
};

}  // namespace tarnwick

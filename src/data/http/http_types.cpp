/*
 * Builds request addresses and reads response bodies: a body, stripped of any UTF-8 byte-order
 * mark, is decoded by data() or judged by isBrokenDocument() through one shared JSON parse, and
 * headers are looked up by name without regard to case.
 */
#include "http/http_types.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>

namespace tarnwick {

QUrl HttpRequest::url(const QUrl& baseUrl) const {
    QUrl u(path);
    if (u.isRelative()) {
        QString base = baseUrl.toString();
        if (base.endsWith(QLatin1Char('/')) && path.startsWith(QLatin1Char('/'))) base.chop(1);
        u = QUrl(base + path);
    }
    if (!query.isEmpty()) {
        QUrlQuery q(u);
        // Items are added after any query the path already carried.
        for (const auto& [k, v] : query) q.addQueryItem(k, v);
        u.setQuery(q);
    }
    return u;
}

namespace {
// The body without a UTF-8 byte-order mark, which is no part of the JSON.
QByteArray bodyText(const QByteArray& body) {
    return body.startsWith("\xEF\xBB\xBF") ? body.mid(3) : body;
}

std::optional<QJsonValue> parsedJson(const QByteArray& text) {
    // Qt refuses top-level scalars, so the body is read as the one element of an array.
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray("[" + text + "]"), &error);
    // The size check turns away a body such as "1,2", which parses as two elements.
    if (error.error == QJsonParseError::NoError && doc.array().size() == 1)
        return doc.array().first();
    return std::nullopt;
}
}  // namespace

QJsonValue HttpResponse::data() const {
    const QByteArray text = bodyText(body);
    if (text.trimmed().isEmpty()) return QJsonValue(QJsonValue::Null);
    if (auto json = parsedJson(text)) return *json;
    return QJsonValue(QString::fromUtf8(text));
}

bool HttpResponse::isBrokenDocument() const {
    const QByteArray type = header("Content-Type").toLower();
    if (type.contains("html")) return true;
    const QByteArray text = bodyText(body);
    return type.contains("json") && !text.trimmed().isEmpty() && !parsedJson(text);
}

QByteArray HttpResponse::header(const QByteArray& name) const {
    for (const auto& [k, v] : headers)
        if (k.compare(name, Qt::CaseInsensitive) == 0) return v;
    return {};
}

void CancelToken::cancel() {
    if (_cancelled) return;
    _cancelled = true;
    Q_EMIT cancelled();
}

}  // namespace tarnwick

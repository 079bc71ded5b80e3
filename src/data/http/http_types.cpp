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
        for (const auto& [k, v] : query) q.addQueryItem(k, v);
        u.setQuery(q);
    }
    return u;
}

QJsonValue HttpResponse::data() const {
    // A UTF-8 byte-order mark before the JSON is no part of it.
    const QByteArray text = body.startsWith("\xEF\xBB\xBF") ? body.mid(3) : body;
    if (text.trimmed().isEmpty()) return QJsonValue(QJsonValue::Null);
    // Qt refuses top-level scalars, so the body is read as the one element of an array.
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray("[" + text + "]"), &error);
    if (error.error == QJsonParseError::NoError && doc.array().size() == 1)
        return doc.array().first();
    return QJsonValue(QString::fromUtf8(text));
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

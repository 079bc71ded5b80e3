#pragma once

// What every route of the local service shares: the options, the demo data, the accounts, the
// verification codes, and the small helpers that read requests and write the envelope.

#include <httplib.h>

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

#include "account_store.h"
#include "catalog.h"
#include "dev_service.h"
#include "verification_codes.h"

namespace devservice {

// One answer of the service, before it is wrapped in the envelope.
struct Reply {
    int code = 0;
    QString message;
    QJsonValue data = QJsonValue(QJsonValue::Null);
};

Reply ok(QJsonValue data = QJsonValue(QJsonValue::Null), QString message = QStringLiteral("成功"));
Reply fail(int code, QString message);

QString isoWithZone(qint64 secs);
qint64 nowSecs();
QString randomHex(int bytes);

// The envelope {"code", "message", "data", "trace_id", "timestamp"} with the status of its code.
void sendEnvelope(httplib::Response& res, const Reply& r);
void sendRawJson(httplib::Response& res, int status, const char* body);

std::optional<QJsonObject> jsonBody(const httplib::Request& req);
// A trimmed text member of a request body.
QString text(const QJsonObject& o, const char* key);
QString bearer(const httplib::Request& req);
int intParam(const httplib::Request& req, const char* name, int fallback);
bool isUserName(const QString& s);  // 6 to 16 ASCII letters or digits
bool isDigest(const QString& s);
bool isPhone(const QString& s);
bool isEmail(const QString& s);
// The account as the sign-in and "me" answers show it.
QJsonObject loginUser(const Account& a);

struct ServiceState {
    explicit ServiceState(Options o);

    Options options;
    Catalog catalog;
    AccountStore store;
    VerificationCodes codes;
    QByteArray installer;
    int boundPort = 0;

    QString baseUrl() const;
    QString installerFileName() const;

    // The signed-in user of the request, or the failure to answer with.
    std::optional<Reply> authenticate(const httplib::Request& req, QString* userId);

    bool loadState(QString* error);
    void saveState();
};

}  // namespace devservice

// The client itself: the update check and the system configuration.

#include <QCryptographicHash>
#include <QJsonArray>

#include "router.h"

namespace devservice {

namespace {

// The map is built once, on the first call. doSystemConfig copies it and applies options.config on
// top.
const QMap<QString, QString>& defaultConfig() {
    static const QMap<QString, QString> config{
        {QStringLiteral("system.customer_service.description"),
         QStringLiteral(
             "客服在线时间：每天 9:00-22:00。遇到问题请先查看常见问题，或点击下方按钮联系我们。")},
        {QStringLiteral("system.customer_service.button_name"), QStringLiteral("联系在线客服")},
        {QStringLiteral("system.customer_service.url"),
         QStringLiteral("https://support.tarnwick.example/chat")},
        {QStringLiteral("system.user_agreement"),
         QStringLiteral("https://www.tarnwick.example/legal/agreement")},
        {QStringLiteral("system.privacy_policy"),
         QStringLiteral("https://www.tarnwick.example/legal/privacy")},
    };
    return config;
}

QString hexDigest(const QByteArray& bytes, QCryptographicHash::Algorithm algorithm) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, algorithm).toHex());
}

// version_code must be present and parse as an integer; "abc" or a missing parameter gives 1002.
Reply doCheckUpdate(ServiceState& s, const httplib::Request& req) {
    bool okCode = false;
    const qint64 versionCode =
        QString::fromStdString(req.get_param_value("version_code")).toLongLong(&okCode);
    if (!req.has_param("version_code") || !okCode)
        return fail(1002, QStringLiteral("version_code 格式错误"));
    // An update exists only when the client's code is strictly lower. For example, with latestCode
    // 12, a client at 11 gets true and a client at 12 gets false.
    const bool hasUpdate = versionCode < s.options.latestCode;
    // is_force_update is never true without an update. The size and digests describe s.installer
    // as stored, so when damageInstaller is set the copy served by the file route will not match
    // them.
    return ok(QJsonObject{
        {QStringLiteral("has_update"), hasUpdate},
        {QStringLiteral("is_force_update"), hasUpdate && s.options.forceUpdate},
        {QStringLiteral("latest_version"), s.options.latestVersion},
        {QStringLiteral("latest_version_code"), s.options.latestCode},
        {QStringLiteral("download_url"),
         QString(s.baseUrl() + QStringLiteral("/files/client/") + s.installerFileName())},
        {QStringLiteral("download_url_mirror"), QJsonValue(QJsonValue::Null)},
        {QStringLiteral("file_size"), s.installer.size()},
        {QStringLiteral("md5"), hexDigest(s.installer, QCryptographicHash::Md5)},
        {QStringLiteral("sha256"), hexDigest(s.installer, QCryptographicHash::Sha256)},
        {QStringLiteral("release_notes"),
         QStringLiteral("1. 优化启动速度\n2. 修复托盘图标偶尔不显示的问题")},
        {QStringLiteral("min_required_version"), QStringLiteral("1.0.0")},
        {QStringLiteral("publish_date"), QStringLiteral("2026-12-01")},
    });
}

Reply doSystemConfig(ServiceState& s) {
    // A key whose override holds a value replaces or adds that entry, and an empty override
    // removes it. Because a QMap iterates in key order, the configs come out sorted by key.
    QMap<QString, QString> config = defaultConfig();
    for (auto it = s.options.config.begin(); it != s.options.config.end(); ++it) {
        if (it.value())
            config[it.key()] = *it.value();
        else
            config.remove(it.key());
    }
    QJsonArray items;
    for (auto it = config.begin(); it != config.end(); ++it)
        items.append(QJsonObject{{QStringLiteral("config_key"), it.key()},
                                 {QStringLiteral("config_value"), it.value()}});
    return ok(QJsonObject{{QStringLiteral("configs"), items}});
}

}  // namespace

void addClientRoutes(Router& router) {
    ServiceState& s = router.state();
    router.open("GET", "/api/v1/client/check-update",
                [&s](const httplib::Request& req) { return doCheckUpdate(s, req); });
    router.open("GET", "/api/v1/client/system-config",
                [&s](const httplib::Request&) { return doSystemConfig(s); });
}

}  // namespace devservice

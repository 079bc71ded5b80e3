/*
 * Out-of-line readers for the two list pages: each reads its entries with the list reader and then
 * the paging numbers, which must be JSON numbers without a fraction. A missing total_pages reads
 * as 1 for the catalog and as total for the personal library.
 */
#include "models/script_models.h"

namespace tarnwick {

namespace {
// A JSON number without a fraction.
qint64 integral(const QJsonObject& json, const char* key) {
    const QString k = QString::fromLatin1(key);
    const QJsonValue v = json.value(k);
    if (v.isUndefined() || v.isNull())
        throw JsonFormatError(QStringLiteral("缺少必需字段 \"%1\"").arg(k));
    const qint64 sentinel = std::numeric_limits<qint64>::min();
    // toInteger returns the sentinel for 2.5 or an out-of-range double, and non-numbers such as
    // strings get it directly, so both cases are reported as the wrong kind.
    const qint64 n = v.isDouble() ? v.toInteger(sentinel) : sentinel;
    if (n == sentinel) record::wrongKind(k, "integer", v);
    return n;
}

template <class Item>
QList<Item> readItems(const QJsonObject& json, const QString& key) {
    const QJsonValue v = json.value(key);
    // A null value counts as missing, just like an absent key.
    if (v.isUndefined() || v.isNull())
        throw JsonFormatError(QStringLiteral("缺少必需字段 \"%1\"").arg(key));
    return record::Traits<QList<Item>>::read(v, key);
}
}  // namespace

AssistantListResponse AssistantListResponse::fromJson(const QJsonObject& json) {
    AssistantListResponse r;
    r.items = readItems<AssistantItem>(json, QStringLiteral("assistants"));
    r.total = integral(json, "total");
    r.page = integral(json, "page");
    r.pageSize = integral(json, "page_size");
    r.totalPages = json.contains(QStringLiteral("total_pages")) ? integral(json, "total_pages") : 1;
    return r;
}

UserAssistantListResponse UserAssistantListResponse::fromJson(const QJsonObject& json) {
    UserAssistantListResponse r;
    // items wins whenever the key exists, so a null items throws as missing instead of falling
    // back to assistants.
    r.items = readItems<UserAssistantItem>(json, json.contains(QStringLiteral("items"))
                                                     ? QStringLiteral("items")
                                                     : QStringLiteral("assistants"));
    r.total = integral(json, "total");
    r.page = integral(json, "page");
    r.pageSize = integral(json, "page_size");
    r.totalPages =
        json.contains(QStringLiteral("total_pages")) ? integral(json, "total_pages") : r.total;
    return r;
}

}  // namespace tarnwick

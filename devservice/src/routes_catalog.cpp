// The catalog (pages, tags, details, download addresses) and the signed-in user's library.

#include <QJsonArray>
#include <algorithm>

#include "router.h"

namespace devservice {

namespace {

// Paging shared by the catalog and the library: page from 1, page_size 1..100.
std::optional<Reply> pageArgs(const httplib::Request& req, int* page, int* pageSize) {
    *page = intParam(req, "page", 1);
    *pageSize = intParam(req, "page_size", 20);
    // Missing parameters default to page 1 and page_size 20. A page below 1, or a size outside 1
    // to 100, gives 1001.
    if (*page < 1 || *pageSize < 1 || *pageSize > 100)
        return fail(1001, QStringLiteral("分页参数错误"));
    return std::nullopt;
}

// total_pages rounds up. For example, a total of 45 with a page size of 20 gives (45 + 19) / 20 =
// 3, and a total of 0 gives 0.
QJsonObject pageJson(const char* itemsKey, const QJsonArray& items, qsizetype total, int page,
                     int pageSize) {
    return QJsonObject{{QLatin1String(itemsKey), items},
                       {QStringLiteral("total"), total},
                       {QStringLiteral("page"), page},
                       {QStringLiteral("page_size"), pageSize},
                       {QStringLiteral("total_pages"), qint64((total + pageSize - 1) / pageSize)}};
}

// A page past the end yields an empty items array but still reports the full total.
Reply doCatalog(ServiceState& s, const httplib::Request& req) {
    int page = 0, pageSize = 0;
    if (auto f = pageArgs(req, &page, &pageSize)) return *f;
    const auto& all = s.catalog.assistants();
    // Sorted by sort order, descending; "sort_order" = "asc" reverses it.
    const bool ascending = req.get_param_value("sort_order") == "asc";
    QJsonArray items;
    // start is computed as qsizetype. For example, page 3 with a size of 20 gives start 40 and
    // items 40 to 59.
    const qsizetype start = qsizetype(page - 1) * pageSize;
    // In ascending order, indexes are read from the end. For example, with 5 assistants, i = 0
    // reads all[4].
    for (qsizetype i = start; i < all.size() && i < start + pageSize; ++i)
        items.append(s.catalog.listItemJson(all[ascending ? all.size() - 1 - i : i]));
    return ok(pageJson("assistants", items, all.size(), page, pageSize));
}

Reply doTags(ServiceState& s) {
    QJsonArray tags;
    for (const Tag& t : s.catalog.tags())
        tags.append(QJsonObject{{QStringLiteral("id"), t.id}, {QStringLiteral("name"), t.name}});
    return ok(QJsonObject{{QStringLiteral("tags"), tags}});
}

// Entries keep their stored order. An entry whose assistant is no longer in the catalog is still
// listed, with a placeholder name and version "0.0.0". The icon is always null.
Reply doLibraryList(ServiceState& s, const httplib::Request& req, const Account& account) {
    int page = 0, pageSize = 0;
    if (auto f = pageArgs(req, &page, &pageSize)) return *f;
    const QVector<LibraryEntry>& entries = s.store.library(account.id);
    QJsonArray items;
    const qsizetype start = qsizetype(page - 1) * pageSize;
    for (qsizetype i = start; i < entries.size() && i < start + pageSize; ++i) {
        const LibraryEntry& e = entries[i];
        const Assistant* a = s.catalog.find(e.assistantId);
        items.append(QJsonObject{
            {QStringLiteral("id"), e.id},
            {QStringLiteral("assistant"),
             QJsonObject{{QStringLiteral("id"), e.assistantId},
                         {QStringLiteral("name"), a ? a->name : QStringLiteral("已下架的辅助")},
                         {QStringLiteral("icon"), QJsonValue(QJsonValue::Null)},
                         {QStringLiteral("version"), a ? a->version : QStringLiteral("0.0.0")}}},
            {QStringLiteral("created_at"), e.createdAt},
        });
    }
    return ok(pageJson("items", items, entries.size(), page, pageSize));
}

Reply doLibraryAdd(ServiceState& s, const httplib::Request& req, const Account& account) {
    const auto body = jsonBody(req);
    if (!body) return fail(1002, QStringLiteral("请求体格式错误"));
    const QJsonValue userId = body->value(QStringLiteral("user_id"));
    const QJsonValue assistantId = body->value(QStringLiteral("assistant_id"));
    // Both ids must be JSON strings. A number counts as missing and gives 1003.
    if (!userId.isString() || !assistantId.isString())
        return fail(1003, QStringLiteral("缺少必填参数"));
    // The user_id in the body must equal the signed-in account's id; otherwise the reply is 2004.
    if (userId.toString() != account.id) return fail(2004, QStringLiteral("禁止访问"));
    if (!s.catalog.find(assistantId.toString())) return fail(4001, QStringLiteral("辅助不存在"));
    // The state is saved only when addToLibrary returns true. The reply is the same success either
    // way, so adding an assistant again also succeeds.
    if (s.store.addToLibrary(account.id, assistantId.toString(), nowSecs())) s.saveState();
    return ok(QJsonValue(QJsonValue::Null), QStringLiteral("已添加"));
}

// The entry is removed by assistant id, not by entry id, and only the first match is removed.
// library() returns the stored vector by reference, so erase changes the store itself.
Reply doLibraryRemove(ServiceState& s, const QString& assistantId, const Account& account) {
    QVector<LibraryEntry>& entries = s.store.library(account.id);
    const auto it = std::find_if(entries.begin(), entries.end(), [&](const LibraryEntry& e) {
        return e.assistantId == assistantId;
    });
    if (it == entries.end()) return fail(4001, QStringLiteral("辅助不存在"));
    entries.erase(it);
    s.saveState();
    return ok(QJsonValue(QJsonValue::Null), QStringLiteral("已移除"));
}

// Returns a regex capture of the route's pattern. Group 1 is the first parenthesized part.
QString captured(const httplib::Request& req, size_t group) {
    return QString::fromStdString(req.matches[group].str());
}

}  // namespace

void addCatalogRoutes(Router& router) {
    ServiceState& s = router.state();
    router.signedIn("GET", "/api/v1/users/me/assistants",
                    [&s](const httplib::Request& req, Account& account) {
                        return doLibraryList(s, req, account);
                    });
    router.signedIn("POST", "/api/v1/users/me/assistants",
                    [&s](const httplib::Request& req, Account& account) {
                        return doLibraryAdd(s, req, account);
                    });
    router.signedIn("DELETE", "/api/v1/users/me/assistants/([^/]+)",
                    [&s](const httplib::Request& req, Account& account) {
                        return doLibraryRemove(s, captured(req, 1), account);
                    });
    router.signedIn("GET", "/api/v1/assistants",
                    [&s](const httplib::Request& req, Account&) { return doCatalog(s, req); });
    // Before the detail route, which would take "tags" for an id.
    router.signedIn("GET", "/api/v1/assistants/tags",
                    [&s](const httplib::Request&, Account&) { return doTags(s); });
    router.signedIn("GET", "/api/v1/assistants/([^/]+)/download",
                    [&s](const httplib::Request& req, Account&) {
                        const Assistant* a = s.catalog.find(captured(req, 1));
                        if (!a) return fail(4001, QStringLiteral("辅助不存在"));
                        // baseUrl is passed so the download JSON can be built from the service's
                        // own address.
                        return ok(s.catalog.downloadJson(*a, s.baseUrl()));
                    });
    router.signedIn("GET", "/api/v1/assistants/([^/]+)",
                    [&s](const httplib::Request& req, Account&) {
                        const Assistant* a = s.catalog.find(captured(req, 1));
                        if (!a) return fail(4001, QStringLiteral("辅助不存在"));
                        return ok(s.catalog.detailJson(*a, s.baseUrl()));
                    });
}

}  // namespace devservice

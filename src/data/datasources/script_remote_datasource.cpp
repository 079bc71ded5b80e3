/*
 * Wraps the assistant service, turning its failure results into ScriptError with a prefixed
 * message, and converts catalog entries and details into ScriptModel. getAssistantList asks for
 * the catalog page by page, and a PageCollector drops ids already seen and decides when to stop or
 * fail. getAssistantInfo fetches that whole list and picks one entry out of it.
 */
#include "datasources/script_remote_datasource.h"

#include "app_logger.h"
#include "datasources/script_error.h"
#include "services/assistant_api_service.h"

namespace tarnwick {

namespace {
// The datasource's prefix before a failure's words, once: a failure of the service call may
// carry the same prefix already.
QString prefixed(const QString& prefix, const QString& message) {
    // With the prefix "X: ", the message "X: timeout" stays as it is and "timeout" becomes "X:
    // timeout".
    return message.startsWith(prefix) ? message : prefix + message;
}
}  // namespace

qint64 pageCount(qint64 total, qint64 pageSize) {
    if (pageSize <= 0)
        throw ScriptError(QStringLiteral("分页大小无效: ") + QString::number(pageSize));
    // Rounds up: a total of 41 at 20 a page gives (41 + 19) / 20 = 3 pages. A total of 0 or less
    // gives 0.
    return total <= 0 ? 0 : (total + pageSize - 1) / pageSize;
}

QList<qsizetype> PageCollector::take(int page, const QStringList& ids, qint64 total,
                                     qint64 pageSize) {
    // This is checked on every page, so one absurd answer fails the whole fetch, entries kept so
    // far included.
    if (total > kMaxEntries || total < 0)
        throw ScriptError(
            QStringLiteral("服务器返回的%1总数异常（%2），已停止加载").arg(_what).arg(total));
    const qint64 pages = pageCount(total, pageSize);
    QList<qsizetype> keep;
    // An id repeated within the same page is kept only once as well.
    for (qsizetype i = 0; i < ids.size(); ++i)
        if (!_seen.contains(ids[i])) {
            _seen.insert(ids[i]);
            keep << i;
        }
    if (ids.isEmpty() || keep.isEmpty()) {
        // An empty page, or one the service already sent: nothing more is coming.
        if (!ids.isEmpty())
            AppLogger::error(QStringLiteral("分页重复，停止加载") + _what,
                             QStringLiteral("第 %1 页").arg(page));
        _done = true;
    } else if (page >= pages) {
        _done = true;
    } else if (page >= kMaxPages) {
        throw ScriptError(
            QStringLiteral("服务器返回的%1超过 %2 页，已停止加载").arg(_what).arg(kMaxPages));
    }
    return keep;
}

QCoro::Task<QList<AssistantItem>> ScriptRemoteDatasource::getAssistantList() {
    // A copy of the pointer keeps the service alive across the awaits below.
    const auto api = _api;
    QList<AssistantItem> all;
    PageCollector pages(QStringLiteral("辅助列表"));
    for (int page = 1; !pages.done(); ++page) {
        // Pages are asked for one at a time; the loop checks done() after each take.
        const auto result = co_await api->getAssistantList(page);
        if (result.isFailure())
            throw ScriptError(
                prefixed(QStringLiteral("获取辅助列表失败: "), result.failure().message()));
        const AssistantListResponse& answer = result.value();
        QStringList ids;
        for (const AssistantItem& item : answer.items) ids << item.id;
        // take's positions index answer.items, since ids was built from those items in the same
        // order.
        for (const qsizetype i : pages.take(page, ids, answer.total, answer.pageSize))
            all.append(answer.items[i]);
    }
    co_return all;
}

QCoro::Task<AssistantItem> ScriptRemoteDatasource::getAssistantInfo(QString id) {
    // The whole catalog is fetched to find one id; an id not in it throws.
    const QList<AssistantItem> all = co_await getAssistantList();
    for (const AssistantItem& item : all)
        if (item.id == id) co_return item;
    throw ScriptError(QStringLiteral("辅助不存在: ") + id);
}

QCoro::Task<AssistantDetailResponse> ScriptRemoteDatasource::getAssistantDetail(QString id) {
    const auto result = co_await _api->getAssistantDetail(id);
    if (result.isFailure())
        throw ScriptError(QStringLiteral("获取辅助详情失败: ") + result.failure().message());
    co_return result.value();
}

QCoro::Task<QList<TagModel>> ScriptRemoteDatasource::getTags() {
    const auto result = co_await _api->getTags();
    if (result.isFailure())
        throw ScriptError(QStringLiteral("获取标签列表失败: ") + result.failure().message());
    co_return result.value();
}

QCoro::Task<AssistantDownloadResponse> ScriptRemoteDatasource::getDownloadUrl(QString id) {
    const auto result = co_await _api->getDownloadUrl(id);
    if (result.isFailure())
        throw ScriptError(QStringLiteral("获取下载地址失败: ") + result.failure().message());
    co_return result.value();
}

ScriptModel ScriptRemoteDatasource::convertToScriptModel(const AssistantItem& item) {
    // updatedAt falls back to createdAt when empty. Text that does not parse gives the current
    // time.
    const QString when = item.updatedAt.isEmpty() ? item.createdAt : item.updatedAt;
    QDateTime updatedAt = QDateTime::fromString(when, Qt::ISODateWithMs);
    updatedAt = updatedAt.isValid() ? updatedAt.toLocalTime() : QDateTime::currentDateTime();
    ScriptModel m;
    m.id = item.id;
    m.name = item.name;
    m.description = item.description;
    for (const TagModel& tag : item.tags) {
        m.tags << tag.name;
        m.tagIds << tag.id;
    }
    m.creatorName = item.author;
    m.updatedAt = updatedAt;
    m.isDownloaded = false;
    m.version = item.version;
    return m;
}

ScriptModel ScriptRemoteDatasource::convertDetailToScriptModel(
    const AssistantDetailResponse& detail) {
    ScriptModel m;
    m.id = detail.id;
    m.name = detail.name;
    m.description = detail.description;
    // The tags are the category, the game name when present, then the features; tagIds stays empty
    // here.
    m.tags << detail.category;
    if (detail.gameName) m.tags << *detail.gameName;
    m.tags << detail.features;
    // The detail carries seconds since the epoch, where the list carries ISO text.
    m.updatedAt = QDateTime::fromSecsSinceEpoch(detail.updatedAt).toLocalTime();
    m.version = detail.currentVersion.version;
    return m;
}

}  // namespace tarnwick

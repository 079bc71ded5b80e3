#pragma once

#include <QCoroTask>
#include <QSet>
#include <memory>

#include "models/script_models.h"

namespace tarnwick {

class AssistantApiService;

// The catalog as whole lists and single entries; raises ScriptError instead of returning failures.
class ScriptRemoteDatasource {
public:
    explicit ScriptRemoteDatasource(std::shared_ptr<AssistantApiService> api)
        : _api(std::move(api)) {}
    virtual ~ScriptRemoteDatasource() = default;

    // Every page, one after another.
    virtual QCoro::Task<QList<AssistantItem>> getAssistantList();
    QCoro::Task<AssistantItem> getAssistantInfo(QString id);
    QCoro::Task<AssistantDetailResponse> getAssistantDetail(QString id);
    QCoro::Task<QList<TagModel>> getTags();
    QCoro::Task<AssistantDownloadResponse> getDownloadUrl(QString id);

    static ScriptModel convertToScriptModel(const AssistantItem& item);
    static ScriptModel convertDetailToScriptModel(const AssistantDetailResponse& detail);

private:
    std::shared_ptr<AssistantApiService> _api;
};

// ceil(total / pageSize); a page size of zero or less cannot be paged.
qint64 pageCount(qint64 total, qint64 pageSize);

// Paging through a whole list (the catalog, the library) one page after another, bounded
// against a service that claims an absurd total, ignores "page" or sends empty pages:
// - an empty page ends the list, whatever the total says;
// - a page whose entries have all been seen ends it too (the service ignores "page");
// - entries keep the first place they were seen: the list is unique by id;
// - a total above kMaxEntries, or more than kMaxPages pages, is no real list: the fetch fails
//   with a message saying so.
// The real catalog has some dozens of assistants; 100 000 is far above any catalog or library
// this service will hold, and 5 000 pages are 100 000 entries at the 20 a page the client asks.
class PageCollector {
public:
    static constexpr qint64 kMaxEntries = 100000;
    static constexpr int kMaxPages = 5000;

    // `what` names the list in messages ("辅助列表", "我的辅助").
    explicit PageCollector(QString what) : _what(std::move(what)) {}
    // Takes the ids of page `page` in order, and the total and page size it claims. Returns
    // the positions of the ids to keep; raises ScriptError for an absurd answer.
    QList<qsizetype> take(int page, const QStringList& ids, qint64 total, qint64 pageSize);
    // True once no further page is to be asked for.
    bool done() const { return _done; }

private:
    QString _what;
    QSet<QString> _seen;
    bool _done = false;
};

}  // namespace tarnwick

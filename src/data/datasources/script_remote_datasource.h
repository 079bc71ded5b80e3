#pragma once

#include <QCoroTask>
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

}  // namespace tarnwick

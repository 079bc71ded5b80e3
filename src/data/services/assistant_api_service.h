/*
 * Declares the catalog service, which reuses the base constructor and so shares the ApiClient
 * passed in.
 */
#pragma once

#include "models/script_models.h"
#include "services/base_api_service.h"

namespace tarnwick {

// The catalog calls of the service.
class AssistantApiService : public BaseApiService {
public:
    // Sent as page_size with every list request.
    static constexpr int kPageSize = 20;
    using BaseApiService::BaseApiService;

    QCoro::Task<Result<AssistantListResponse>> getAssistantList(int page);
    QCoro::Task<Result<AssistantDetailResponse>> getAssistantDetail(QString id);
    QCoro::Task<Result<QList<TagModel>>> getTags();
    QCoro::Task<Result<AssistantDownloadResponse>> getDownloadUrl(QString id);
};

}  // namespace tarnwick

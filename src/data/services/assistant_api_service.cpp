/*
 * Issues the catalog requests (paged list, detail, tags and download address) through
 * BaseApiService::call. That call sends the request, checks the envelope code and hands the
 * envelope to the converter lambda given here. Non-zero service codes are mapped by
 * convertCommonErrorCode, and each request passes its own prefix for failures that come from parse
 * or unexpected errors.
 */
#include "services/assistant_api_service.h"

#include "constants/api_constants.h"

namespace tarnwick {

QCoro::Task<Result<AssistantListResponse>> AssistantApiService::getAssistantList(int page) {
    // The page number is passed through unchanged. Every page asks for kPageSize entries in
    // descending sort order.
    HttpRequest r = request("GET", ApiConstants::assistants, std::nullopt,
                            {qMakePair(QStringLiteral("page"), QString::number(page)),
                             qMakePair(QStringLiteral("page_size"), QString::number(kPageSize)),
                             qMakePair(QStringLiteral("sort_by"), QStringLiteral("sort_order")),
                             qMakePair(QStringLiteral("sort_order"), QStringLiteral("desc"))});
    const QString prefix = QStringLiteral("获取辅助列表失败: ");
    co_return co_await call<AssistantListResponse>(
        std::move(r), prefix, &convertCommonErrorCode,
        [](const ApiResponse& a) { return AssistantListResponse::fromJson(requireData(a)); });
}

QCoro::Task<Result<AssistantDetailResponse>> AssistantApiService::getAssistantDetail(QString id) {
    const QString prefix = QStringLiteral("获取辅助详情失败: ");
    co_return co_await call<AssistantDetailResponse>(
        request("GET", ApiConstants::assistantDetail(id)), prefix, &convertCommonErrorCode,
        [](const ApiResponse& a) {
            return record::fromJson<AssistantDetailResponse>(requireData(a));
        });
}

QCoro::Task<Result<QList<TagModel>>> AssistantApiService::getTags() {
    const QString prefix = QStringLiteral("获取标签列表失败: ");
    co_return co_await call<QList<TagModel>>(
        request("GET", ApiConstants::assistantTags), prefix, &convertCommonErrorCode,
        [](const ApiResponse& a) {
            // An absent or null data field means no tags, so it yields an empty list instead of
            // the missing-key failure of requireData.
            if (a.data.isNull() || a.data.isUndefined()) return QList<TagModel>{};
            return record::fromJson<TagListResponse>(requireData(a)).tags;
        });
}

QCoro::Task<Result<AssistantDownloadResponse>> AssistantApiService::getDownloadUrl(QString id) {
    const QString prefix = QStringLiteral("获取下载地址失败: ");
    // A failure returned here ends the call as it is, without the prefix. Example: a broken
    // document that arrives as a string passes this check. It then fails call()'s object test and
    // ends as a server failure made of the prefix and the malformed-answer text, which names the
    // HTTP status when that status is above 0.
    const auto check = [](const QJsonValue& body,
                          const HttpResponse& response) -> std::optional<Failure> {
        if (body.isNull()) return NetworkFailure(QStringLiteral("服务器返回空数据"));
        // A plain text is the service's own words; an error page or a broken JSON answer is
        // not, and reads as the malformed answer it is.
        if (body.isString())
            return response.isBrokenDocument()
                       ? std::nullopt
                       : std::optional<Failure>(ServerFailure(body.toString()));
        if (!body.isObject())
            return NetworkFailure(QStringLiteral("服务器返回了无法解析的数据格式: ") +
                                  record::kindName(body));
        return std::nullopt;
    };
    co_return co_await call<AssistantDownloadResponse>(
        request("GET", ApiConstants::assistantDownload(id)), prefix, &convertCommonErrorCode,
        [](const ApiResponse& a) {
            return record::fromJson<AssistantDownloadResponse>(requireData(a));
        },
        check);
}

}  // namespace tarnwick

#pragma once

#include <QCoroTask>
#include <optional>

#include "http/http_types.h"
#include "http/transport_error.h"

namespace tarnwick {

enum class StepKind { PassOn, Resolve, Reject };

// What a request stage decided: go on with (a changed) request, answer at once, or fail.
struct RequestStep {
    StepKind kind = StepKind::PassOn;
    HttpRequest request;
    std::optional<HttpResponse> response;
    std::optional<TransportError> error;

    static RequestStep passOn(HttpRequest r) { return {StepKind::PassOn, std::move(r), {}, {}}; }
    static RequestStep resolve(HttpResponse r) { return {StepKind::Resolve, {}, std::move(r), {}}; }
    static RequestStep reject(TransportError e) { return {StepKind::Reject, {}, {}, std::move(e)}; }
};

struct ResponseStep {
    StepKind kind = StepKind::PassOn;
    HttpResponse response;
    std::optional<TransportError> error;

    static ResponseStep passOn(HttpResponse r) { return {StepKind::PassOn, std::move(r), {}}; }
    static ResponseStep resolve(HttpResponse r) { return {StepKind::Resolve, std::move(r), {}}; }
    static ResponseStep reject(TransportError e) { return {StepKind::Reject, {}, std::move(e)}; }
};

struct ErrorStep {
    StepKind kind = StepKind::PassOn;
    std::optional<TransportError> error;
    std::optional<HttpResponse> response;

    static ErrorStep passOn(TransportError e) { return {StepKind::PassOn, std::move(e), {}}; }
    static ErrorStep resolve(HttpResponse r) { return {StepKind::Resolve, {}, std::move(r)}; }
    static ErrorStep reject(TransportError e) { return {StepKind::Reject, std::move(e), {}}; }
};

// One stage of the client's chain. Requests, responses and errors pass the interceptors in
// the order they were added. A stage that resolves or rejects ends the chain for that
// request: a rejection goes straight back to the caller without running the error stages.
class Interceptor {
public:
    virtual ~Interceptor() = default;
    virtual QCoro::Task<RequestStep> onRequest(HttpRequest request);
    virtual QCoro::Task<ResponseStep> onResponse(HttpResponse response);
    virtual QCoro::Task<ErrorStep> onError(TransportError error, HttpRequest request);
};

}  // namespace tarnwick

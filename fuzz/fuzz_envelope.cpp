// The service's answer body to the envelope: any bytes are read as JSON (or kept as text), an
// object is read as the envelope; nothing but a JsonFormatError may escape. A body said to be
// JSON is broken exactly when it was kept as text without being a JSON text itself.

#include "fuzz_support.h"
#include "http/http_types.h"
#include "models/api_response.h"

using namespace tarnwick;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ensureApplication();
    HttpResponse response;
    response.status = 200;
    response.body = fuzz::bytes(data, size);
    const QJsonValue body = response.data();
    response.headers = {{"Content-Type", "application/json"}};
    const bool broken = response.isBrokenDocument();
    if (broken && !body.isString())
        fuzz::fail("broken, yet read as JSON", QString::fromUtf8(response.body));
    if (!broken && body.isString() && !response.body.trimmed().isEmpty() &&
        !response.body.trimmed().endsWith('"'))
        fuzz::fail("kept as text, yet not broken", QString::fromUtf8(response.body));
    if (!body.isObject()) return 0;
    try {
        const ApiResponse envelope = ApiResponse::fromJson(body.toObject());
        if (envelope.isSuccess() && envelope.code != 0)
            fuzz::fail("success with a code", envelope.toString());
    } catch (const JsonFormatError&) {
    }
    return 0;
}

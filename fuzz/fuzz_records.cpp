// Every record the client reads from the service (and the remembered credentials it reads back
// from the protected store): the first byte picks the record, the rest is JSON. A record either
// reads or throws JsonFormatError; one that reads is written and read again to the same value.

#include <QJsonDocument>

#include "fuzz_support.h"
#include "models/api_response.h"
#include "models/auth_models.h"
#include "models/client_version.h"
#include "models/credentials.h"
#include "models/script_models.h"
#include "models/system_config.h"
#include "models/user_model.h"

using namespace tarnwick;

namespace {

template <class R>
void roundTrip(const QJsonObject& object) {
    R first;
    try {
        first = record::fromJson<R>(object);
    } catch (const JsonFormatError&) {
        return;
    }
    const QJsonObject written = record::toJson(first);
    R again;
    try {
        again = record::fromJson<R>(written);
    } catch (const JsonFormatError& e) {
        fuzz::fail("a written record does not read back",
                   R::typeName() + QStringLiteral(": ") + QString::fromUtf8(e.what()));
    }
    if (!(again == first))
        fuzz::fail("a written record reads back different",
                   R::typeName() + QStringLiteral(": ") + first.toString() + QStringLiteral(" → ") +
                       again.toString());
}

using Reader = void (*)(const QJsonObject&);
const Reader kReaders[] = {
    roundTrip<ApiResponse>,
    roundTrip<TagListResponse>,
    roundTrip<AssistantListResponse>,
    roundTrip<AssistantDetailResponse>,
    roundTrip<AssistantDownloadResponse>,
    roundTrip<UserAssistantListResponse>,
    roundTrip<UserModel>,
    roundTrip<LoginUser>,
    roundTrip<ClientVersionCheckResponse>,
    roundTrip<SystemConfigResponse>,
    roundTrip<LoginResponseData>,
    roundTrip<RegisterResponseData>,
    roundTrip<CaptchaData>,
    roundTrip<RefreshTokenData>,
    roundTrip<Credentials>,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ensureApplication();
    if (size < 1) return 0;
    const Reader read = kReaders[data[0] % std::size(kReaders)];
    const QJsonDocument doc = QJsonDocument::fromJson(fuzz::bytes(data + 1, size - 1));
    if (!doc.isObject()) return 0;
    read(doc.object());
    return 0;
}

#include "app_logger.h"

#include <cstdio>
#include <exception>

#include "record.h"

namespace tarnwick {

void AppLogger::error(const QString& message, const std::optional<QString>& error) {
    QByteArray out = QByteArrayLiteral("[ERROR] ") + message.toUtf8() + '\n';
    if (error) out += QByteArrayLiteral("  Error: ") + error->toUtf8() + '\n';
    std::fwrite(out.constData(), 1, static_cast<size_t>(out.size()), stderr);
    std::fflush(stderr);
}

QString describeException(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const JsonFormatError& j) {
        return j.message();
    } catch (const std::exception& ex) {
        return QString::fromUtf8(ex.what());
    } catch (...) {
        return QStringLiteral("未知异常");
    }
}

}  // namespace tarnwick

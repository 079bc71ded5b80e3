#include "app_logger.h"

#include <cstdio>
#include <exception>

#include "record.h"

namespace tarnwick {

Q_LOGGING_CATEGORY(lcTarnwick, "tarnwick")

namespace {
// A line says its lead-in once: "X失败: X失败: detail" (a caller's prefix before a failure
// message that carries the same prefix) becomes "X失败: detail". Then it is cut to its cap.
QString tidy(QString text) {
    const qsizetype colon = text.indexOf(QStringLiteral(": "));
    if (colon > 0) {
        const QString lead = text.left(colon + 2);
        while (QStringView(text).mid(lead.size()).startsWith(lead))
            text.remove(lead.size(), lead.size());
    }
    if (text.size() > AppLogger::kMaxLineLength)
        text = text.left(AppLogger::kMaxLineLength) +
               QStringLiteral("…（已截断，共 %1 字符）").arg(text.size());
    return text;
}

// The handler that was in place before installHandler(); it receives every message that is
// not the client's own.
QtMessageHandler previousHandler = nullptr;

void writeErrorLine(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (qstrcmp(context.category, lcTarnwick().categoryName()) != 0) {
        if (previousHandler) previousHandler(type, context, message);
        return;
    }
    const QByteArray out = QByteArrayLiteral("[ERROR] ") + message.toUtf8() + '\n';
    std::fwrite(out.constData(), 1, static_cast<size_t>(out.size()), stderr);
    std::fflush(stderr);
}
}  // namespace

void AppLogger::error(const QString& message, const std::optional<QString>& error) {
    QString text = tidy(message);
    if (error) text += QStringLiteral("\n  Error: ") + tidy(*error);
    qCCritical(lcTarnwick).noquote() << text;
}

QtMessageHandler AppLogger::installHandler() {
    const QtMessageHandler before = qInstallMessageHandler(writeErrorLine);
    if (before != writeErrorLine) previousHandler = before;
    return before;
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

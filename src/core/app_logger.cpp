#include "app_logger.h"

#include <QDateTime>
#include <QMutex>
#include <cstdio>
#include <exception>

#include "log_file.h"
#include "record.h"

namespace tarnwick {

Q_LOGGING_CATEGORY(lcTarnwick, "tarnwick")

namespace {
// Off by default (warnings and above): openFile turns the info lines on.
QLoggingCategory& eventsCategory() {
    static QLoggingCategory category("tarnwick.events", QtWarningMsg);
    return category;
}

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
// not the client's own (with Output::Forward, every message).
QtMessageHandler previousHandler = nullptr;
AppLogger::Output output = AppLogger::Output::StandardError;

// The open log file. The handler takes its own reference, so a file closed meanwhile on
// another thread stays valid for the line being written.
QMutex fileMutex;
std::shared_ptr<LogFile> openLog;

std::shared_ptr<LogFile> currentFile() {
    const QMutexLocker lock(&fileMutex);
    return openLog;
}

// "2026-12-17 23:04:05.678 +08:00"
QByteArray timeStamp() {
    const QDateTime now = QDateTime::currentDateTime();
    const int offset = now.offsetFromUtc() / 60;
    const QChar sign = offset < 0 ? QLatin1Char('-') : QLatin1Char('+');
    return (now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz ")) + sign +
            QStringLiteral("%1:%2")
                .arg(qAbs(offset) / 60, 2, 10, QLatin1Char('0'))
                .arg(qAbs(offset) % 60, 2, 10, QLatin1Char('0')))
        .toUtf8();
}

void writeToFile(const char* level, const QString& message, bool flushNow) {
    const std::shared_ptr<LogFile> file = currentFile();
    if (!file) return;
    file->append(timeStamp() + ' ' + level + message.toUtf8());
    if (flushNow) file->flush();
}

void handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const bool errorLine = qstrcmp(context.category, lcTarnwick().categoryName()) == 0;
    const bool eventLine = qstrcmp(context.category, lcTarnwickEvents().categoryName()) == 0;
    if (errorLine)
        writeToFile("[ERROR] ", message, true);
    else if (eventLine)
        writeToFile(type == QtInfoMsg || type == QtDebugMsg ? "[INFO] " : "[WARN] ", message,
                    type != QtInfoMsg && type != QtDebugMsg);
    if (output == AppLogger::Output::Forward || (!errorLine && !eventLine)) {
        if (previousHandler) previousHandler(type, context, message);
        return;
    }
    if (!errorLine) return;  // the events are the file's alone
    const QByteArray out = QByteArrayLiteral("[ERROR] ") + message.toUtf8() + '\n';
    std::fwrite(out.constData(), 1, static_cast<size_t>(out.size()), stderr);
    std::fflush(stderr);
}
}  // namespace

const QLoggingCategory& lcTarnwickEvents() {
    return eventsCategory();
}

void AppLogger::error(const QString& message, const std::optional<QString>& error) {
    QString text = tidy(message);
    if (error) text += QStringLiteral("\n  Error: ") + tidy(*error);
    qCCritical(lcTarnwick).noquote() << text;
}

void AppLogger::event(const QString& message) {
    qCInfo(lcTarnwickEvents).noquote() << tidy(message);
}

QtMessageHandler AppLogger::installHandler(Output how) {
    output = how;
    const QtMessageHandler before = qInstallMessageHandler(handleMessage);
    if (before != handleMessage) previousHandler = before;
    return before;
}

void AppLogger::openFile(const QString& folder, qint64 maxBytes, int keptFiles) {
    auto file =
        std::make_shared<LogFile>(folder, maxBytes > 0 ? maxBytes : LogFile::kDefaultMaxBytes,
                                  keptFiles > 0 ? keptFiles : LogFile::kDefaultKeptFiles);
    std::shared_ptr<LogFile> before;
    {
        const QMutexLocker lock(&fileMutex);
        before = std::exchange(openLog, file);
    }
    if (before) before->flush();
    eventsCategory().setEnabled(QtInfoMsg, true);
}

void AppLogger::closeFile() {
    eventsCategory().setEnabled(QtInfoMsg, false);
    std::shared_ptr<LogFile> before;
    {
        const QMutexLocker lock(&fileMutex);
        before = std::exchange(openLog, nullptr);
    }
    if (before) before->flush();
}

std::shared_ptr<LogFile> AppLogger::file() {
    return currentFile();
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

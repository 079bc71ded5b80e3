/*
 * Gathers machine and client facts for a diagnostics view and export. collect() synchronously
 * reads the version, system, gateway host, assistant folder, free disk space, file count and log
 * tail. checkSecureStore() is a separate coroutine that probes the protected store; its outcome
 * belongs in secureStoreChecked and secureStoreProblem, which summaryText() reads. summaryText()
 * renders the facts, exportText() adds every log file and the masked preferences, and
 * writeExport() saves that text. Both text outputs pass through withoutHome().
 */
#include "datasources/diagnostics_source.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStorageInfo>
#include <QSysInfo>
#include <QUuid>

#include "app_constants.h"
#include "app_logger.h"
#include "date_formatter.h"
#include "failure.h"
#include "log_file.h"
#include "platform/app_paths.h"
#include "platform/protected_store.h"

namespace tarnwick {

namespace {
// Key of the throwaway entry that checkSecureStore() writes and removes.
constexpr auto kProbeKey = "diagnostics_probe";

// The last `count` lines of the log files, the oldest file first.
QStringList lastLines(const QStringList& files, int count) {
    QStringList lines;
    // Walks from the last file in the list backwards and stops once `count` lines are gathered,
    // putting each file's lines in front so the oldest come first.
    for (qsizetype i = files.size() - 1; i >= 0 && lines.size() < count; --i) {
        QFile file(files[i]);
        if (!file.open(QIODevice::ReadOnly)) continue;
        // The tail is enough: a file holds about 1 MiB.
        constexpr qint64 kTail = 64 * 1024;
        // Only the last 64 KiB of a larger file is read.
        if (file.size() > kTail) file.seek(file.size() - kTail);
        QStringList here = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        // After a seek the text may begin mid-line, so its first line is dropped.
        if (file.size() > kTail && !here.isEmpty()) here.removeFirst();  // cut in the middle
        while (!here.isEmpty() && here.last().isEmpty()) here.removeLast();
        // Takes only as many of this file's last lines as are still missing; e.g. with count 50
        // and 30 lines already gathered, the last 20 lines here are put in front.
        lines = here.mid(qMax<qsizetype>(0, here.size() - (count - lines.size()))) + lines;
    }
    return lines;
}

QString logFolderShown() {
    const std::shared_ptr<LogFile> file = AppLogger::file();
    // Empty when the logger writes no file; summaryText() then shows a placeholder.
    return file ? QDir::toNativeSeparators(file->folder()) : QString();
}
}  // namespace

DiagnosticsSource::DiagnosticsSource(Pieces pieces) : _pieces(std::move(pieces)) {}

// The assistants' folder is "scripts" beside the executable, in native separators.
QString DiagnosticsSource::scriptsFolder() const {
    return QDir::toNativeSeparators(
        QDir(_pieces.paths->executableDir()).filePath(QStringLiteral("scripts")));
}

DiagnosticsFacts DiagnosticsSource::collect() const {
    DiagnosticsFacts facts;
    // Falls back to "未知" when AppConstants has not been initialized.
    facts.clientVersion = AppConstants::isInitialized()
                              ? AppConstants::version() + QStringLiteral(" (内部版本 ") +
                                    AppConstants::buildNumber() + QLatin1Char(')')
                              : QStringLiteral("未知");
    facts.system = QSysInfo::prettyProductName() + QStringLiteral(" (") + QSysInfo::kernelType() +
                   QLatin1Char(' ') + QSysInfo::kernelVersion() + QStringLiteral(", ") +
                   QSysInfo::currentCpuArchitecture() + QLatin1Char(')');
    facts.qtVersion = QString::fromLatin1(qVersion());
    // QUrl::port() is -1 when the URL names no port, and then only the host is shown; host "h"
    // with port 8080 gives "h:8080".
    facts.gatewayHost = _pieces.gateway.port() > 0 ? _pieces.gateway.host() + QLatin1Char(':') +
                                                         QString::number(_pieces.gateway.port())
                                                   : _pieces.gateway.host();
    facts.assistantsFolder = scriptsFolder();
    // The folder may not exist yet: the disk it will be on.
    QString existing = facts.assistantsFolder;
    // Climbs to the nearest existing ancestor; the break stops at the root, where absolutePath()
    // no longer changes the path.
    while (!existing.isEmpty() && !QFileInfo::exists(existing)) {
        const QString up = QFileInfo(existing).absolutePath();
        if (up == existing) break;
        existing = up;
    }
    const QStorageInfo storage(existing);
    // freeBytes stays -1 when the storage cannot be determined.
    if (storage.isValid()) facts.freeBytes = storage.bytesAvailable();
    // Every assistant file of every user, without the ones waiting to be deleted.
    QDirIterator files(facts.assistantsFolder, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        // Files ending ".del" are not counted.
        if (!path.endsWith(QStringLiteral(".del"))) ++facts.assistantsOnDisk;
    }
    facts.logFolder = logFolderShown();
    if (const std::shared_ptr<LogFile> log = AppLogger::file()) {
        // Flushed first so the tail includes lines still buffered.
        log->flush();
        facts.lastLogLines = lastLines(log->files(), kLogLinesShown);
    }
    return facts;
}

QCoro::Task<std::optional<QString>> DiagnosticsSource::checkSecureStore() const {
    const auto store = _pieces.protectedStore;
    const QString key = QString::fromLatin1(kProbeKey);
    // A fresh UUID for each probe makes a value left over from an earlier run fail the comparison.
    const QString probe = QUuid::createUuid().toString(QUuid::WithoutBraces);
    std::optional<QString> problem;
    try {
        co_await store->write(key, probe);
        const std::optional<QString> back = co_await store->read(key);
        co_await store->remove(key);
        // A read that returns nothing also counts as different, since an empty optional never
        // equals the probe.
        if (back != probe) problem = QStringLiteral("读回的内容与写入的不同");
    } catch (const std::exception& e) {
        // An exception from any of the three steps becomes the problem text; std::exception types
        // give their what() text.
        problem = QString::fromUtf8(e.what());
    } catch (...) {
        problem = QStringLiteral("未知错误");
    }
    co_return problem;
}

QString DiagnosticsSource::summaryText(const DiagnosticsFacts& facts) const {
    // Three states: not yet checked, checked with a problem, checked and working.
    const QString store =
        !facts.secureStoreChecked ? QStringLiteral("检查中…")
        : facts.secureStoreProblem
            ? QStringLiteral("不可用（") + *facts.secureStoreProblem + QStringLiteral("）")
            : QStringLiteral("正常");
    // A negative freeBytes means unknown.
    const QString free = facts.freeBytes >= 0 ? DateFormatter::formatFileSize(facts.freeBytes)
                                              : QStringLiteral("未知");
    QStringList lines{
        QStringLiteral("客户端版本: ") + facts.clientVersion,
        QStringLiteral("操作系统: ") + facts.system,
        QStringLiteral("Qt 版本: ") + facts.qtVersion,
        QStringLiteral("服务地址: ") + facts.gatewayHost,
        QStringLiteral("安全存储: ") + store,
        QStringLiteral("辅助文件夹: ") + facts.assistantsFolder,
        QStringLiteral("可用空间: ") + free,
        QStringLiteral("本机辅助数量: ") + QString::number(facts.assistantsOnDisk),
        QStringLiteral("日志文件夹: ") +
            (facts.logFolder.isEmpty() ? QStringLiteral("未写入日志文件") : facts.logFolder),
        QString(),
        QStringLiteral("最近 %1 行日志:").arg(kLogLinesShown)};
    lines += facts.lastLogLines;
    // Home paths are replaced after joining, so the log lines are covered too.
    return withoutHome(lines.join(QLatin1Char('\n')));
}

QString DiagnosticsSource::exportText(const DiagnosticsFacts& facts) const {
    // The time is converted to its UTC offset, so the ISO string carries the offset and not just
    // the local wall time.
    QString out = QStringLiteral("塔恩维克诊断信息\n导出时间: ") +
                  QDateTime::currentDateTime()
                      .toOffsetFromUtc(QDateTime::currentDateTime().offsetFromUtc())
                      .toString(Qt::ISODate) +
                  QStringLiteral("\n\n") + summaryText(facts) + QLatin1Char('\n');
    if (const std::shared_ptr<LogFile> log = AppLogger::file()) {
        log->flush();
        // Every log file in full, each under its own header; a file that cannot be opened gets its
        // error text instead.
        for (const QString& path : log->files()) {
            QFile file(path);
            out += QStringLiteral("\n==== 日志文件 ") + QFileInfo(path).fileName() +
                   QStringLiteral(" ====\n");
            if (file.open(QIODevice::ReadOnly))
                out += withoutHome(QString::fromUtf8(file.readAll()));
            else
                out += QStringLiteral("（无法读取: ") + file.errorString() + QStringLiteral("）\n");
        }
    }
    out += QStringLiteral("\n==== 偏好设置（个人信息和密钥已隐藏） ====\n");
    QFile preferences(_pieces.preferencesFile);
    // An empty path and a file that cannot be opened both give the "no preferences file" line.
    if (!_pieces.preferencesFile.isEmpty() && preferences.open(QIODevice::ReadOnly))
        out += maskedPreferences(QString::fromUtf8(preferences.readAll()));
    else
        out += QStringLiteral("（没有偏好设置文件）\n");
    return out;
}

Result<void> DiagnosticsSource::writeExport(const DiagnosticsFacts& facts,
                                            const QString& path) const {
    const QByteArray bytes = exportText(facts).toUtf8();
    QSaveFile file(path);
    // Short-circuit order: a failed open skips the write, a short write skips commit(), and
    // without commit() the QSaveFile discards its temporary file, leaving any existing file at
    // `path` as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return Result<void>::failure(
            CacheFailure(QStringLiteral("导出失败: 无法写入 ") + QDir::toNativeSeparators(path) +
                         QStringLiteral("（") + file.errorString() + QStringLiteral("）")));
    AppLogger::event(QStringLiteral("诊断文件已导出"));
    return Result<void>::success();
}

QString DiagnosticsSource::maskedPreferences(const QString& iniText) {
    // Whole-key match: only these keys keep their values.
    static const QRegularExpression shown(QStringLiteral(
        "^((login|main)_window_(width|height|x|y|maximized)|remember_close_choice|close_behavior|"
        "skipped_version|cred_remember_me|cred_auto_login)$"));
    // A prefix of 32 hex digits and an underscore is treated as a user scope and replaced; the
    // anchored `shown` pattern then never matches a scoped key, so its value is hidden too.
    static const QRegularExpression userScope(QStringLiteral("^[0-9a-fA-F]{32}_"));
    QStringList out;
    for (const QString& line : iniText.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        // Blank lines and section headers pass through, trimmed.
        if (trimmed.isEmpty() ||
            (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']')))) {
            out << trimmed;
            continue;
        }
        const qsizetype equals = trimmed.indexOf(QLatin1Char('='));
        // A line with no "=", or one starting with "=", is replaced whole by "***".
        if (equals <= 0) {
            out << QStringLiteral("***");
            continue;
        }
        QString key = trimmed.left(equals).trimmed();
        key.replace(userScope, QStringLiteral("<用户>_"));
        const QString value = trimmed.mid(equals + 1).trimmed();
        // E.g. "main_window_width = 800" gives "main_window_width=800", while "token=abc" gives
        // "token=***（已隐藏）".
        out << key + QStringLiteral("=") +
                   (shown.match(key).hasMatch() ? value : QStringLiteral("***（已隐藏）"));
    }
    while (!out.isEmpty() && out.last().isEmpty()) out.removeLast();
    // Trailing blank lines are dropped, and exactly one newline ends the text.
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString DiagnosticsSource::withoutHome(QString text) {
    const QString home = QDir::homePath();
    // An empty home or "/" is left alone, since replacing "/" would rewrite every separator.
    if (home.size() <= 1) return text;
#ifdef Q_OS_WIN
    const QString shown = QStringLiteral("%USERPROFILE%");
#else
    const QString shown = QStringLiteral("~");
#endif
    // Both the native and the Qt form are replaced, case-insensitively; on POSIX the two forms are
    // equal and the second call finds nothing left.
    text.replace(QDir::toNativeSeparators(home), shown, Qt::CaseInsensitive);
    text.replace(home, shown, Qt::CaseInsensitive);
    return text;
}

}  // namespace tarnwick

#include "launch/script_launcher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "app_logger.h"
#include "datasources/script_error.h"
#include "http/http_types.h"
#include "launch/launch_script.h"
#include "platform/app_paths.h"
#include "platform/clock.h"
#include "platform/process_runner.h"
#ifdef Q_OS_WIN
#include "windows/ansi_code_page_windows.h"
#endif

namespace tarnwick {

#ifdef Q_OS_WIN
namespace {
// PowerShell as the PATH names it (a search of PATH alone: never the current folder or the
// client's own folder, where anybody who can write there could plant one that runs elevated),
// else where Windows installs it.
QString powershellProgram() {
    const QString found = QStandardPaths::findExecutable(QStringLiteral("powershell"));
    if (!found.isEmpty()) return QDir::toNativeSeparators(found);
    const QString root = qEnvironmentVariable("SystemRoot", QStringLiteral("C:\\Windows"));
    return root + QStringLiteral("\\System32\\WindowsPowerShell\\v1.0\\powershell.exe");
}
}  // namespace
#endif

ScriptLauncher::ScriptLauncher(std::shared_ptr<AppPaths> paths,
                               std::shared_ptr<ProcessRunner> processes, const Clock* clock)
    : _paths(std::move(paths)),
      _processes(std::move(processes)),
      _clock(clock ? clock : &Clock::system()) {}

QCoro::Task<bool> ScriptLauncher::exists(QString path) {
    co_return QFileInfo(path).isFile();
}

QCoro::Task<> ScriptLauncher::launch(QString path, std::shared_ptr<CancelToken> cancel) {
    launch_script::checkPath(path);
    if (cancel && cancel->isCancelled())
        throw LaunchRefusedError(QStringLiteral("已退出登录，已停止启动辅助"));
    const qint64 now = _clock->now().toMSecsSinceEpoch();
#ifdef Q_OS_WIN
    const QString scriptPath = launch_script::batchFilePath(_paths->tempDir(), now);
    // cmd reads the batch file in the ANSI code page: a path it cannot hold ("한", an emoji)
    // would reach `start` as question marks.
    const auto plan =
        launch_script::planBatch(path, windows::shortPathName(path), windows::fitsAnsiCodePage);
    if (!plan) throw LaunchRefusedError(launch_script::unexpressiblePathText(path));
    const QString text = launch_script::batchText(plan->assistantPath, plan->encoding);
    const auto encoded = plan->encoding == launch_script::BatchEncoding::Ansi
                             ? windows::toAnsiCodePage(text)
                             : std::optional<QByteArray>(text.toUtf8());
    if (!encoded) throw LaunchRefusedError(launch_script::unexpressiblePathText(path));
    const QByteArray bytes = *encoded;
    const QString program = powershellProgram();
    const QStringList arguments = launch_script::powershellArguments(scriptPath);
#else
    const QString scriptPath = launch_script::shellScriptPath(_paths->tempDir(), now);
    const QByteArray bytes = launch_script::shellScriptText(path).toUtf8();
    QFile::setPermissions(path,
                          QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    const QString program = QStringLiteral("/bin/sh");
    const QStringList arguments{scriptPath};
#endif
    QFile script(scriptPath);
    if (!script.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw ScriptError(QStringLiteral("无法创建启动脚本: ") + script.errorString());

    std::exception_ptr error;
    try {
        if (script.write(bytes) != bytes.size() || !script.flush())
            throw ScriptError(QStringLiteral("无法写入启动脚本: ") + script.errorString());
        script.close();
#ifdef Q_OS_WIN
        int exitCode = 0;
        // The session that asked for the start ended while PowerShell waits (for the
        // administrator prompt): the batch file goes at once, so that a prompt answered later
        // starts nothing.
        QMetaObject::Connection onCancel;
        if (cancel)
            onCancel = QObject::connect(cancel.get(), &CancelToken::cancelled, cancel.get(),
                                        [scriptPath] { QFile::remove(scriptPath); });
        try {
            exitCode = co_await _processes->run(program, arguments);
            QObject::disconnect(onCancel);
            AppLogger::event(QStringLiteral("启动辅助: PowerShell 结束，代码 %1").arg(exitCode));
        } catch (const ProcessError& e) {
            QObject::disconnect(onCancel);
            AppLogger::error(QStringLiteral("启动辅助失败"), QString::fromStdString(e.what()));
            throw LaunchRefusedError(QStringLiteral("辅助启动失败: 无法运行 PowerShell"));
        }
        if (cancel && cancel->isCancelled())
            throw LaunchRefusedError(QStringLiteral("已退出登录，已停止启动辅助"));
        // A start that did not happen leaves the batch file behind: it is removed below.
        if (exitCode != 0)
            throw LaunchRefusedError(launch_script::launchFailureText(exitCode), exitCode);
#else
        _processes->startDetached(program, arguments);
#endif
        co_return;
    } catch (...) {
        error = std::current_exception();
    }
    script.close();
    QFile::remove(scriptPath);
    AppLogger::error(QStringLiteral("启动辅助失败"), describeException(error));
    std::rethrow_exception(error);
}

}  // namespace tarnwick

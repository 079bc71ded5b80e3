// Start-up of the client: each step in order, each awaited before the next.

#include <QApplication>
#include <QLibraryInfo>
#include <QSysInfo>
#include <QTimer>
#include <QTranslator>
#include <memory>

#include "app_constants.h"
#include "app_logger.h"
#include "client_start.h"
#include "detached_task.h"
#include "executable_version_reader.h"
#include "infrastructure_providers.h"
#include "keychain_protected_store.h"
#include "provider_container.h"
#include "qt_app_paths.h"
#include "qt_clipboard.h"
#include "qt_file_revealer.h"
#include "qt_process_runner.h"
#include "qt_tray_icon.h"
#include "qt_url_opener.h"
#include "qt_window_manager.h"
#include "report_line.h"
#include "root/my_app.h"
#include "service_graph.h"
#include "settings_preferences.h"
#include "shell/tray_service.h"
#include "single_instance.h"
#include "system_theme_factory.h"
#include "test_driver.h"
#include "theme/app_theme.h"
#ifdef Q_OS_WIN
#include "windows/windows_taskbar_progress.h"
#endif

namespace tarnwick {
namespace {

// The gateway base URL: the environment variable overrides the build setting.
QUrl gatewayBaseUrl() {
    const QString fromEnvironment = qEnvironmentVariable("TARNWICK_GATEWAY_URL");
    return QUrl(fromEnvironment.isEmpty() ? QStringLiteral(TARNWICK_GATEWAY_URL) : fromEnvironment);
}

struct Application {
    std::shared_ptr<SystemTheme> systemTheme;
    std::shared_ptr<SettingsPreferences> preferences;
    std::unique_ptr<ProviderContainer> container;
    ServiceGraph graph;
    std::unique_ptr<MyApp> root;
};

void startUp(Application& app) {
    // The preferences store: the device identity, the window geometry and the settings.
    app.preferences = std::make_shared<SettingsPreferences>(SettingsPreferences::defaultFilePath());

    const ExecutableVersionInfo version = ExecutableVersionReader().read();
    AppConstants::initialize(version.version, version.buildNumber);
    AppLogger::event(QStringLiteral("启动: 塔恩维克 %1 (内部版本 %2), %3 (%4 %5), Qt %6, 服务 %7")
                         .arg(version.version, version.buildNumber, QSysInfo::prettyProductName(),
                              QSysInfo::kernelType(), QSysInfo::kernelVersion(),
                              QString::fromLatin1(qVersion()),
                              gatewayBaseUrl()
                                  .adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath |
                                            QUrl::RemoveQuery | QUrl::RemoveFragment)
                                  .toString()));

    app.container = std::make_unique<ProviderContainer>();
    PlatformPieces platform;
    platform.preferences = app.preferences;
    platform.protectedStore = std::make_shared<KeychainProtectedStore>();
    platform.paths = std::make_shared<QtAppPaths>();
    platform.processes = std::make_shared<QtProcessRunner>();
    platform.urlOpener = std::make_shared<QtUrlOpener>();
    platform.clipboard = std::make_shared<QtClipboard>();
    platform.fileRevealer = std::make_shared<QtFileRevealer>();
    platform.systemTheme = app.systemTheme;
    platform.http.baseUrl = gatewayBaseUrl();
    platform.preferencesFile = app.preferences->filePath();
#ifdef Q_OS_WIN
    // The root view's button on the taskbar, once its native window exists.
    platform.taskbar = std::make_shared<WindowsTaskbarProgress>([&app]() -> quintptr {
        if (!app.root || !app.root->testAttribute(Qt::WA_WState_Created)) return 0;
        return quintptr(app.root->winId());
    });
#endif
    app.graph = createProviderOverrides(*app.container, platform);

    const auto windowControl = std::make_shared<QtWindowControl>();
    ShellPieces shell;
    shell.trayIcon = std::make_shared<QtTrayIcon>();
    shell.windowControl = windowControl;
    shell.attachWindow = [windowControl](QWidget* root) { windowControl->setWindow(root); };
    shell.windowManager = [](QWidget* root) { return std::make_shared<QtWindowManager>(root); };
    app.root = startShell(*app.container, platform, shell);
}

// Runs start-up; a failure there stops the client with exit code 1.
void startUpOrQuit(Application& app) {
    try {
        startUp(app);
    } catch (...) {
        AppLogger::error(QStringLiteral("启动失败"), describeException(std::current_exception()));
        QCoreApplication::exit(1);
    }
}

// Everything that holds widgets goes while the application object still exists: the root
// view, the notifiers and the tray's icon and menu, which a process-wide singleton holds.
// Whatever way the event loop ended (a quit, the installer started, a second start that
// handed over), the process then leaves with no widget left for the exit handlers.
void tearDown(Application& app) {
    releaseProcessWide();
    app.root.reset();
    app.container.reset();
    app.graph = ServiceGraph{};
    for (QWidget* left : QApplication::topLevelWidgets())
        AppLogger::error(QStringLiteral("退出时仍有窗口未释放"),
                         QString::fromLatin1(left->metaObject()->className()));
}

}  // namespace
}  // namespace tarnwick

int main(int argc, char* argv[]) {
    // The client's error lines go to standard error as "[ERROR] …" from the first one on.
    tarnwick::AppLogger::installHandler();
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarnwick"));
    QApplication::setApplicationDisplayName(QStringLiteral("塔恩维克"));
    // One client per user and preferences: a second start brings the first one's window up.
    tarnwick::SingleInstance instance(tarnwick::SettingsPreferences::defaultFilePath());
    // "--quit-running [ms]": a setup program asks the running client to end and waits for it.
    // Exit code 0 once no client runs, 1 when it is still running after the wait.
    const QStringList arguments = QCoreApplication::arguments();
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--quit-running")); at > 0) {
        bool given = false;
        const int waitMs = arguments.value(at + 1).toInt(&given);
        const auto outcome = instance.askRunningToQuit(given ? waitMs : 10000);
        return outcome == tarnwick::SingleInstance::QuitOutcome::StillRunning ? 1 : 0;
    }
    if (instance.claim() == tarnwick::SingleInstance::Role::Secondary) return 0;
    // The log on disk as well, in the user's data folder (TARNWICK_LOG=off: standard error only,
    // for measuring what the file costs).
    if (qEnvironmentVariable("TARNWICK_LOG") != QLatin1String("off"))
        tarnwick::AppLogger::openFile(tarnwick::QtAppPaths().logDir());
    // Hiding the window to the tray must not end the client; every quit path exits explicitly.
    QApplication::setQuitOnLastWindowClosed(false);
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    // The toolkit's own texts (context menus of fields, standard buttons) in Chinese.
    QTranslator qtTranslations;
    if (qtTranslations.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslations);
    tarnwick::Application app;
    // The theme the system uses from the first frame on; the root view follows its changes.
    app.systemTheme = tarnwick::makeSystemTheme();
    tarnwick::AppTheme::apply(qapp, app.systemTheme->prefersDark());

    instance.onActivationRequest = [&app] {
        if (!app.root) return;  // still starting: the window shows itself
        tarnwick::startDetached(tarnwick::TrayService::instance().showWindow(),
                                QStringLiteral("显示窗口失败"));
        if (qEnvironmentVariableIsSet("TARNWICK_REPORT_FIRST_FRAME"))
            tarnwick::reportLine(QByteArrayLiteral("window-raised"));
    };
    // A setup program is about to replace the client: the tray's quit, or a plain exit while the
    // client is still starting.
    instance.onQuitRequest = [&app] {
        if (!app.root) {
            QCoreApplication::exit(0);
            return;
        }
        tarnwick::startDetached(tarnwick::TrayService::instance().quit(),
                                QStringLiteral("退出失败"));
    };
    QTimer::singleShot(0, &qapp, [&app] { tarnwick::startUpOrQuit(app); });
    tarnwick::TestDriver::startIfAsked(&qapp);
    const int code = QApplication::exec();
    tarnwick::tearDown(app);
    tarnwick::AppLogger::event(QStringLiteral("退出: 代码 %1").arg(code));
    tarnwick::AppLogger::closeFile();
    return code;
}

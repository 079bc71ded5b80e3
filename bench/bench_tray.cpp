// The client hidden in the tray against the login window idling, in one process, offscreen:
// resident memory with the login window idle, with the catalog of 42 and the library shown, and
// 10 s after the window was hidden to the tray. Then an assistant marked as running (as the
// library page does once it has started one): a stretch of [seconds] with the running card
// shown, and one hidden in the tray after the pages were given back, each with its CPU time,
// event-loop wake-ups, timer firings and resident memory. Then a second start of the real
// client while one runs: from the second process's start to the first window being raised.
//   cmake --build --preset release --target bench_tray && build/release/bench/bench_tray [runs]
//   [seconds]
// Each goal is one line ("goal ...: value (at most limit) ok|OVER"); the exit code is 1 when any
// is over. With BENCH_FILES=1 it lists the mappings that grew by 200 kB or more while the login
// idled.

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "auth/auth_provider.h"
#include "bench_activity.h"
#include "bench_client.h"
#include "bench_support.h"
#include "client_start.h"
#include "controls/card_grid_view.h"
#include "models/credentials.h"
#include "pages/cards/script_grid_model.h"
#include "pages/catalog/script_list_page.h"
#include "pages/library/my_script_page.h"
#include "qt_app_paths.h"
#include "qt_process_runner.h"
#include "qt_tray_icon.h"
#include "qt_url_opener.h"
#include "root/my_app.h"
#include "scripts/my_script.h"
#include "scripts/script_running.h"
#include "service_graph.h"
#include "settings_preferences.h"
#include "shell/navigator.h"
#include "theme/app_theme.h"

using namespace tarnwick;

namespace {

void spin(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Runs the event loop for `ms` without polling.
void idle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

template <class Done>
bool spinUntil(Done done, int ms = 60000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// The anonymous and the file-backed part of the resident set, from /proc/self/status.
QString residentParts() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return {};
    QStringList parts;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("RssAnon:") || line.startsWith("RssFile:") ||
            line.startsWith("RssShmem:"))
            parts << QString::fromLatin1(line.simplified());
#ifdef __GLIBC__
    const struct mallinfo2 m = mallinfo2();
    parts << QStringLiteral("heap in use %1 kB, free %2 kB, mmapped %3 kB")
                 .arg(m.uordblks / 1024)
                 .arg(m.fordblks / 1024)
                 .arg(m.hblkhd / 1024);
#endif
    return parts.join(QStringLiteral(", "));
}

QMap<QString, qint64> rssByFile() {
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    QMap<QString, qint64> out;
    if (!smaps.open(QIODevice::ReadOnly)) return out;
    QString current;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() >= 5 && f[0].contains('-'))
            current = f.size() >= 6 ? QString::fromUtf8(f[5]) : QStringLiteral("[anon]");
        else if (line.startsWith("Rss:"))
            out[current] += f.value(1).toLongLong();
    }
    return out;
}

double mib(qint64 kib) {
    return kib / 1024.0;
}

// Reads lines of `process` until one equals `line`; false after `ms`.
bool readUntil(QProcess& process, QByteArray& out, const QByteArray& line, int ms) {
    QElapsedTimer t;
    t.start();
    const QByteArray wanted = line + '\n';
    while (!out.contains(wanted)) {
        if (t.elapsed() > ms) return false;
        process.waitForReadyRead(5);
        out += process.readAllStandardOutput();
    }
    return true;
}

// The real client started twice on one preferences folder; milliseconds from the second
// start to the first window raised, or a negative number on failure.
std::vector<double> secondStarts(const QString& base, int runs) {
    QTemporaryDir config;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TARNWICK_CONFIG_DIR"), config.path());
    env.insert(QStringLiteral("TARNWICK_LOG_DIR"), config.path() + QStringLiteral("/logs"));
    env.insert(QStringLiteral("TARNWICK_GATEWAY_URL"), base);
    env.insert(QStringLiteral("TARNWICK_REPORT_FIRST_FRAME"), QStringLiteral("1"));
    QProcess first;
    first.setProcessEnvironment(env);
    first.start(QStringLiteral(TARNWICK_CLIENT_PATH), {});
    QByteArray out;
    std::vector<double> ms;
    if (!readUntil(first, out, "first-frame", 30000)) return ms;
    spin(1000);
    for (int i = 0; i < runs; ++i) {
        out.clear();
        first.readAllStandardOutput();
        QProcess second;
        second.setProcessEnvironment(env);
        QElapsedTimer clock;
        clock.start();
        second.start(QStringLiteral(TARNWICK_CLIENT_PATH), {});
        if (!readUntil(first, out, "window-raised", 10000)) break;
        ms.push_back(clock.nsecsElapsed() / 1e6);
        second.waitForFinished(10000);
        if (second.exitCode() != 0)
            std::fprintf(stderr, "second start ended with %d\n", second.exitCode());
    }
    first.kill();
    first.waitForFinished();
    return ms;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const int seconds = argc > 2 ? std::max(5, std::atoi(argv[2])) : 60;
    app.setStyleSheet(AppTheme::lightTheme());
    QTemporaryDir folder;
    bench::ServiceProcess service;
    // No newer client advertised: no update dialog stays open over the pages.
    if (!service.start({QStringLiteral("--latest-code"), QStringLiteral("1")}) ||
        !bench::signIn(service.base))
        return 1;

    auto preferences =
        std::make_shared<SettingsPreferences>(folder.filePath(QStringLiteral("p.ini")));
    ProviderContainer container;
    const PlatformPieces platform = bench::clientPlatform(preferences, service.base);
    ServiceGraph graph = createProviderOverrides(container, platform);

    // The shell as start-up wires it: the tray follows the running assistant. (Offscreen there is
    // no notification area, so the icon itself is refused; its menu and tooltip are still set.)
    const auto windowControl = std::make_shared<QtWindowControl>();
    ShellPieces shell;
    shell.trayIcon = std::make_shared<QtTrayIcon>();
    shell.windowControl = windowControl;
    shell.attachWindow = [windowControl](QWidget* root) { windowControl->setWindow(root); };

    // The login window, idle.
    std::unique_ptr<MyApp> window = startShell(container, platform, shell);
    window->resize(1000, 700);
    window->show();
    spin(5000);
    const qint64 loginIdle = bench::residentKiB();
    std::printf("login idle: %s\n", qPrintable(residentParts()));
    const QMap<QString, qint64> loginFiles = rssByFile();

    // Signed in: the catalog of 42, then the library with the two assistants added.
    const Credentials credentials{QStringLiteral("bench001"), QStringLiteral("bench001")};
    const DeviceDescription device{QStringLiteral("d"), QStringLiteral("bench"),
                                   QStringLiteral("pc")};
    if (!bench::wait(container.read(authProvider)->login(credentials, device))) return 1;
    window->resize(1200, 800);
    window->findChild<Navigator*>()->replace(QStringLiteral("/scripts"));
    auto* catalog = qobject_cast<ScriptListPage*>(window->findChild<Navigator*>()->currentWidget());
    if (!spinUntil([&] { return catalog->findChild<CardGridView*>()->model()->rowCount() == 42; }))
        return 1;
    spin(1000);
    window->findChild<Navigator*>()->push(QStringLiteral("/my-scripts"));
    if (!spinUntil([&] { return !container.read(myScriptProvider)->state().isLoading; })) return 1;
    spin(2000);
    const qint64 shown = bench::residentKiB();
    std::printf("shown: %s\n", qPrintable(residentParts()));

    // Hidden to the tray for 10 s.
    window->hide();
    spin(10000);
    const qint64 hidden = bench::residentKiB();
    std::printf("hidden: %s\n", qPrintable(residentParts()));
    if (qEnvironmentVariableIsSet("BENCH_FILES")) {
        const QMap<QString, qint64> now = rssByFile();
        for (auto it = now.begin(); it != now.end(); ++it)
            if (it.value() - loginFiles.value(it.key()) >= 200)
                std::printf("  +%lld kB %s\n",
                            static_cast<long long>(it.value() - loginFiles.value(it.key())),
                            qPrintable(it.key()));
    }
    const bool released = window->findChild<Navigator*>()->hasReleasedPages();
    window->show();
    spin(500);
    const qint64 shownAgain = bench::residentKiB();

    std::printf(
        "resident memory: login idle %.1f MiB, catalog and library shown %.1f MiB, "
        "hidden 10 s %.1f MiB (pages given back: %s), shown again %.1f MiB\n",
        mib(loginIdle), mib(shown), mib(hidden), released ? "yes" : "no", mib(shownAgain));
    bool over =
        bench::overGoal("hidden in the tray / login idle, resident memory",
                        static_cast<double>(hidden) / static_cast<double>(loginIdle), 1.1, 3);

    // An assistant running: the library page with its running card, then hidden in the tray.
    const auto running = container.read(scriptRunningProvider);
    const QList<ScriptModel> library = container.read(myScriptProvider)->state().scripts;
    ScriptModel script;
    script.id = QStringLiteral("1001");
    script.name = QStringLiteral("原神自动钓鱼");
    if (!library.isEmpty()) script = library.first();
    if (!running->markAsRunning(script)) return 1;
    idle(2000);
    const bench::Activity card = bench::measureActivity(seconds);
    card.print("shown with the running card");
    window->hide();
    // The pages are given back after the delay, the freed memory a second later.
    idle(MyApp::kReleaseDelayMs + MyApp::kTrimDelayMs + 2000);
    const bench::Activity tray = bench::measureActivity(seconds);
    tray.print("hidden in the tray with an assistant running");
    const double perMinute = 60.0 / seconds;
    over |= bench::overGoal("hidden with an assistant running, CPU seconds a minute",
                            tray.cpuSeconds * perMinute, 0.2, 3);
    over |=
        bench::overGoal("hidden with an assistant running, firings of the busiest timer a second",
                        tray.busiestFirings / double(seconds), 1.0 + 1.0 / seconds, 3);
    over |= bench::overGoal("hidden with an assistant running, resident growth MiB",
                            std::max<qint64>(0, tray.growthKiB()) / 1024.0, 0.5, 2);
    std::printf("hidden with an assistant running: %.0f wake-ups a minute\n",
                tray.wakeUpsPerMinute());
    over |= bench::overGoal("shown with the running card, CPU seconds a minute",
                            card.cpuSeconds * perMinute, 0.2, 3);
    over |= bench::overGoal("shown with the running card, firings of the busiest timer a second",
                            card.busiestFirings / double(seconds), 1.0 + 1.0 / seconds, 3);
    over |= bench::overGoal("shown with the running card, resident growth MiB",
                            std::max<qint64>(0, card.growthKiB()) / 1024.0, 0.5, 2);
    std::printf("shown with the running card: %.0f wake-ups a minute\n", card.wakeUpsPerMinute());
    running->stopScript();
    window.reset();
    releaseProcessWide();

    std::vector<double> ms = secondStarts(service.base, runs);
    if (ms.empty()) {
        std::fprintf(stderr, "the second start did not reach the first window\n");
        return 1;
    }
    std::sort(ms.begin(), ms.end());
    std::printf(
        "second start to the first window raised, %zu runs: median %.1f ms, worst %.1f ms\n",
        ms.size(), ms[ms.size() / 2], ms.back());
    over |= bench::overGoal("second start to the first window raised, median ms", ms[ms.size() / 2],
                            300, 1);
    return over ? 1 : 0;
}

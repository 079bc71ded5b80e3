// The client hidden in the tray against the login window idling, in one process, offscreen:
// resident memory with the login window idle, with the catalog of 42 and the library shown, and
// 10 s after the window was hidden to the tray. Then a second start of the real client while
// one runs: from the second process's start to the first window being raised.
//   cmake --build --preset release --target bench_tray && build/release/bench/bench_tray [runs]
// With BENCH_FILES=1 it lists the mappings that grew by 200 kB or more while the login idled.

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "auth/auth_provider.h"
#include "bench_client.h"
#include "bench_support.h"
#include "models/credentials.h"
#include "pages/my_script_page.h"
#include "pages/script_grid_model.h"
#include "pages/script_list_page.h"
#include "qt_app_paths.h"
#include "qt_process_runner.h"
#include "qt_url_opener.h"
#include "routes/my_app.h"
#include "scripts/my_script.h"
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

    // The login window, idle.
    auto window = std::make_unique<MyApp>(container);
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
    window->navigator()->replace(QStringLiteral("/scripts"));
    auto* catalog = qobject_cast<ScriptListPage*>(window->navigator()->currentWidget());
    if (!spinUntil([&] { return catalog->model()->rowCount() == 42; })) return 1;
    spin(1000);
    window->navigator()->push(QStringLiteral("/my-scripts"));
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
    const bool released = window->hasReleasedPages();
    window->show();
    spin(500);
    const qint64 shownAgain = bench::residentKiB();

    std::printf(
        "resident memory: login idle %.1f MiB, catalog and library shown %.1f MiB, "
        "hidden 10 s %.1f MiB (pages given back: %s), shown again %.1f MiB\n",
        mib(loginIdle), mib(shown), mib(hidden), released ? "yes" : "no", mib(shownAgain));
    std::printf("hidden in the tray / login idle: %.3f (budget 1.1)\n",
                static_cast<double>(hidden) / static_cast<double>(loginIdle));
    window.reset();

    std::vector<double> ms = secondStarts(service.base, runs);
    if (ms.empty()) {
        std::fprintf(stderr, "the second start did not reach the first window\n");
        return 1;
    }
    std::sort(ms.begin(), ms.end());
    std::printf(
        "second start to the first window raised, %zu runs: median %.1f ms, worst %.1f ms "
        "(budget 300)\n",
        ms.size(), ms[ms.size() / 2], ms.back());
    return 0;
}

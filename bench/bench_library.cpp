// Downloading a large assistant through the library page, offscreen: how late a 10 ms timer on
// the UI thread comes meanwhile, how often the card's progress ring is repainted, and how much
// resident memory grows.
//   cmake --build --preset release --target bench_library && build/release/bench/bench_library
//   [MiB]

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "auth/auth_provider.h"
#include "bench_client.h"
#include "bench_support.h"
#include "controls/card_grid_view.h"
#include "models/credentials.h"
#include "pages/cards/script_grid_model.h"
#include "pages/library/my_assist_card.h"
#include "pages/library/my_script_page.h"
#include "platform/app_paths.h"
#include "platform/process_runner.h"
#include "qt_url_opener.h"
#include "repositories/script_repository_impl.h"
#include "root/my_app.h"
#include "service_graph.h"
#include "settings_preferences.h"
#include "shell/navigator.h"
#include "theme/app_theme.h"

using namespace tarnwick;

namespace {
// Files in a temporary folder; nothing is really launched.
class NoProcesses final : public ProcessRunner {
public:
    // Completes at once with exit code 0, so whatever the client would launch after a download
    // never starts.
    QCoro::Task<int> run(QString, QStringList) override { co_return 0; }
    void startDetached(QString, QStringList) override {}
    void exitApplication(int) override {}
};
}  // namespace

int main(int argc, char* argv[]) {
    // Offscreen is forced only when the caller has chosen no platform, so the benchmark can also
    // be watched on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app.setStyleSheet(AppTheme::lightTheme());
    // The size in MiB is handed to the local service as --large-file-mb and becomes the size of
    // the assistant being downloaded.
    const int mib = argc > 1 ? atoi(argv[1]) : 1024;
    QTemporaryDir folder;
    auto preferences =
        std::make_shared<SettingsPreferences>(folder.filePath(QStringLiteral("p.ini")));

    bench::ServiceProcess service;
    if (!service.start({QStringLiteral("--large-file-mb"), QString::number(mib)})) return 1;
    if (!bench::signIn(service.base)) return 1;

    ProviderContainer container;
    PlatformPieces platform;
    platform.preferences = preferences;
    platform.protectedStore = std::make_shared<bench::MemoryStore>();
    platform.paths = std::make_shared<bench::FolderPaths>(folder.path());
    platform.processes = std::make_shared<NoProcesses>();
    platform.urlOpener = std::make_shared<QtUrlOpener>();
    platform.http.baseUrl = QUrl(service.base);
    // The graph exposes the repositories built for this container, so the assistant can be put
    // into the library before any window exists.
    const ServiceGraph graph = createProviderOverrides(container, platform);
    const Credentials credentials{QStringLiteral("bench001"), QStringLiteral("bench001")};
    const DeviceDescription device{QStringLiteral("d"), QStringLiteral("bench"),
                                   QStringLiteral("pc")};
    if (!bench::wait(container.read(authProvider)->login(credentials, device))) return 1;
    const QString userId = container.read(authProvider)->state().user->id;
    // The assistant must already be in the user's library for the library page to show its card; a
    // failed add ends the run with 1.
    if (bench::wait(graph.scriptRepository->addToMyScripts(userId, QStringLiteral("bench-large")))
            .isFailure())
        return 1;

    MyApp window(container);
    window.resize(1000, 700);
    window.show();
    window.findChild<Navigator*>()->replace(QStringLiteral("/my-scripts"));
    // The cast relies on the navigator's current widget being the library page right after
    // replace.
    auto* page = qobject_cast<MyScriptPage*>(window.findChild<Navigator*>()->currentWidget());
    QElapsedTimer wait;
    wait.start();
    // The library fills asynchronously, so events are pumped in 50 ms slices until the grid has a
    // row or 30 seconds pass.
    while (wait.elapsed() < 30000 && page->findChild<CardGridView*>()->model()->rowCount() == 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    MyAssistCard* card = nullptr;
    // Only cards the grid currently shows are searched; if several match the id, the last one is
    // kept.
    for (QWidget* shown : page->findChild<CardGridView*>()->shownCards()) {
        auto* candidate = qobject_cast<MyAssistCard*>(shown);
        if (candidate && candidate->assistant().id == QStringLiteral("bench-large"))
            card = candidate;
    }
    if (!card) {
        std::fprintf(stderr, "the library did not show the assistant\n");
        return 1;
    }
    // Extra event passes let layout and first paints finish, so they are not counted as progress
    // repaints.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();

    bench::PaintCounter paints;
    auto* download = card->findChild<QPushButton*>(QStringLiteral("downloadAction"));
    // Paints of the download button are counted by the filter and reported below as the progress
    // repaints.
    download->installEventFilter(&paints);
    QList<double> late;
    QElapsedTimer since;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, &ticker, [&] {
        // Lateness is the gap since the previous tick minus the 10 ms interval, clamped at zero: a
        // tick 23.4 ms after the last counts 13.4 ms, an early one counts 0.
        late.append(std::max(0.0, since.nsecsElapsed() / 1e6 - 10.0));
        since.restart();
    });
    // Taken just before the click, so the growth printed later is measured against the state after
    // setup.
    const qint64 before = bench::residentKiB();
    QElapsedTimer took;
    took.start();
    since.start();
    ticker.start();
    download->click();
    // Capped at ten minutes; the state is judged only after 500 ms, giving the click time to put
    // the card into downloading before leaving it ends the loop.
    while (took.elapsed() < 600000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        const auto state = card->state();
        if (took.elapsed() > 500 && state != MyAssistCard::State::downloading) break;
    }
    ticker.stop();
    const double seconds = took.elapsed() / 1000.0;
    const qint64 peak = bench::peakResidentKiB();
    std::sort(late.begin(), late.end());
    // The index is 0.99 * size truncated and clamped to the last element: 1000 ticks read index
    // 990, 50 ticks read index 49.
    const double p99 =
        late.isEmpty() ? 0
                       : late[std::min<qsizetype>(late.size() - 1, qsizetype(0.99 * late.size()))];
    std::printf("download of %d MiB through the page: %.1f s, card now %s\n", mib, seconds,
                card->state() == MyAssistCard::State::downloading ? "still downloading" : "done");
    std::printf("UI timer (10 ms) late: p99 %.1f ms, worst %.1f ms (%lld ticks)\n", p99,
                late.isEmpty() ? 0.0 : late.last(), static_cast<long long>(late.size()));
    std::printf("progress button repaints: %d in %.1f s = %.1f per second\n", paints.paints,
                seconds, paints.paints / seconds);
    std::printf("resident memory: before %lld KiB, peak %lld KiB (+%lld KiB)\n",
                static_cast<long long>(before), static_cast<long long>(peak),
                static_cast<long long>(peak - before));
    return 0;
}

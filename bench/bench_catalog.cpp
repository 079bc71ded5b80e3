// The catalog page with 10,000 entries against the 42 of the demo catalog, offscreen, in one run:
// memory of the page, a keystroke in the search field to the next painted frame, scrolling the
// grid from top to bottom frame by frame, and how many cards live meanwhile; and the signed-in
// client idling with the catalog of 42 shown (CPU time, wake-ups, timers, paints, memory).
//   cmake --build --preset release --target bench_catalog && build/release/bench/bench_catalog
//   [idle-seconds]
// The goal, one line: the page with 10,000 entries within 25 MiB more than the page with 42;
// the exit code is 1 when it is over.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "auth/auth_provider.h"
#include "bench_activity.h"
#include "bench_client.h"
#include "bench_support.h"
#include "controls/card_grid_view.h"
#include "controls/search_field.h"
#include "models/credentials.h"
#include "pages/cards/content_views.h"
#include "pages/cards/script_grid_model.h"
#include "pages/catalog/filter_bar.h"
#include "pages/catalog/script_list_page.h"
#include "qt_app_paths.h"
#include "qt_process_runner.h"
#include "qt_url_opener.h"
#include "root/my_app.h"
#include "service_graph.h"
#include "settings_preferences.h"
#include "shell/navigator.h"
#include "theme/app_theme.h"

using namespace tarnwick;

namespace {

// The rows the page's grid shows.
int rowsShown(const ScriptListPage* page) {
    return page->findChild<CardGridView*>()->model()->rowCount();
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(std::ceil(p * v.size())) - 1);
    return v[i];
}

// Runs the event loop until something was painted, and the frame is finished.
double untilPainted(bench::PaintCounter& counter, const QElapsedTimer& since) {
    const int before = counter.paints;
    QElapsedTimer guard;
    guard.start();
    while (counter.paints == before && guard.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    return since.nsecsElapsed() / 1e6;
}

struct Shown {
    std::unique_ptr<ProviderContainer> container;
    ServiceGraph graph;
    std::unique_ptr<MyApp> window;
    ScriptListPage* page = nullptr;
};

// A client signed in to `base`, its catalog page shown with all `entries` loaded.
bool show(Shown& s, const QString& base, const QString& folder, int entries) {
    auto preferences = std::make_shared<SettingsPreferences>(folder + QStringLiteral("/p.ini"));
    s.container = std::make_unique<ProviderContainer>();
    const PlatformPieces platform = bench::clientPlatform(preferences, base);
    s.graph = createProviderOverrides(*s.container, platform);
    const Credentials credentials{QStringLiteral("bench001"), QStringLiteral("bench001")};
    const DeviceDescription device{QStringLiteral("d"), QStringLiteral("bench"),
                                   QStringLiteral("pc")};
    if (!bench::wait(s.container->read(authProvider)->login(credentials, device))) {
        std::fprintf(stderr, "sign-in failed\n");
        return false;
    }
    s.window = std::make_unique<MyApp>(*s.container);
    s.window->resize(1000, 700);
    s.window->show();
    s.window->findChild<Navigator*>()->replace(QStringLiteral("/scripts"));
    s.page = qobject_cast<ScriptListPage*>(s.window->findChild<Navigator*>()->currentWidget());
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 120000 && !(s.page->findChild<ContentViews*>()->currentWidget() ==
                                         s.page->findChild<CardGridView*>() &&
                                     rowsShown(s.page) == entries))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (rowsShown(s.page) != entries) {
        std::fprintf(stderr, "the catalog did not load (%d rows)\n", rowsShown(s.page));
        return false;
    }
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    return true;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int idleSeconds = argc > 1 ? std::max(5, std::atoi(argv[1])) : 20;
    app.setStyleSheet(AppTheme::lightTheme());
    QTemporaryDir folder;

    bench::ServiceProcess small, large;
    if (!small.start({}) ||
        !large.start({QStringLiteral("--catalog-size"), QStringLiteral("10000")}))
        return 1;
    if (!bench::signIn(small.base) || !bench::signIn(large.base)) return 1;

    // A first client, shown and gone, loads what every later one shares (code, fonts, styles),
    // so that the two pages below are measured on the same footing.
    {
        Shown warm;
        if (!show(warm, small.base, folder.path(), 42)) return 1;
    }
    // Memory: the page with 42 entries, then with 10,000, each from a signed-in client.
    const qint64 start = bench::residentKiB();
    Shown few;
    if (!show(few, small.base, folder.path(), 42)) return 1;
    const qint64 withFew = bench::residentKiB();
    // Signed in, the catalog of 42 shown, idle.
    const bench::Activity idle = bench::measureActivity(idleSeconds);
    idle.print("signed in, the catalog of 42 shown, idle");
    std::printf(
        "signed in, the catalog of 42 shown, idle: CPU %.3f s a minute, %.0f wake-ups a "
        "minute, resident %.1f MiB\n",
        idle.cpuSeconds * 60.0 / idleSeconds, idle.wakeUpsPerMinute(),
        idle.residentEndKiB / 1024.0);
    const qint64 beforeMany = bench::residentKiB();
    Shown many;
    if (!show(many, large.base, folder.path(), 10000)) return 1;
    const qint64 withMany = bench::residentKiB();
    few.window.reset();
    std::printf("memory: start %lld KiB, page with 42 +%lld KiB, page with 10000 +%lld KiB more\n",
                static_cast<long long>(start), static_cast<long long>(withFew - start),
                static_cast<long long>(withMany - beforeMany));
    const bool over =
        bench::overGoal("page with 10000 entries - page with 42, resident MiB",
                        ((withMany - beforeMany) - (withFew - start)) / 1024.0, 25.0, 1);

    bench::PaintCounter counter;
    app.installEventFilter(&counter);
    ScriptListPage* page = many.page;
    auto* grid = page->findChild<CardGridView*>();
    const int columns = grid->gridDelegate().crossAxisCount;
    const int rowsOnScreen = static_cast<int>(std::ceil(grid->viewport()->height() / 304.0)) + 1;
    const int cap = (rowsOnScreen + 1) * columns;
    int mostCards = grid->aliveCardCount();

    // Keystrokes: digits narrow the 10,000 names, backspaces widen them again.
    auto* search = page->findChild<FilterBar*>()->findChild<SearchField*>();
    search->setFocus();
    std::vector<double> keys;
    const QList<Qt::Key> typed{Qt::Key_1,         Qt::Key_2,         Qt::Key_3, Qt::Key_Backspace,
                               Qt::Key_Backspace, Qt::Key_Backspace, Qt::Key_9, Qt::Key_Backspace};
    for (int round = 0; round < 10; ++round) {
        for (Qt::Key key : typed) {
            QElapsedTimer t;
            t.start();
            QTest::keyClick(search, key);
            keys.push_back(untilPainted(counter, t));
            mostCards = std::max(mostCards, grid->aliveCardCount());
        }
    }
    std::printf("keystroke to painted frame: median %.2f ms, worst %.2f ms (%zu keys)\n",
                percentile(keys, 0.5), percentile(keys, 1.0), keys.size());

    // Scrolling, a wheel notch (3 × 48 px) a frame, from the top to the bottom.
    QScrollBar* bar = grid->verticalScrollBar();
    bar->setValue(0);
    QCoreApplication::processEvents();
    std::vector<double> frames;
    const int step = 3 * bar->singleStep();
    for (int y = step; y < bar->maximum() + step; y += step) {
        QElapsedTimer t;
        t.start();
        bar->setValue(y);
        frames.push_back(untilPainted(counter, t));
        mostCards = std::max(mostCards, grid->aliveCardCount());
    }
    const auto worst = std::max_element(frames.begin(), frames.end());
    std::printf("scroll frames: %zu, median %.2f ms, p95 %.2f ms, worst %.2f ms (frame %td)\n",
                frames.size(), percentile(frames, 0.5), percentile(frames, 0.95), *worst,
                worst - frames.begin());
    std::printf("cards alive at most: %d (a screenful and a row: %d; %d columns)\n", mostCards, cap,
                columns);
    std::printf("peak resident: %lld KiB\n", static_cast<long long>(bench::peakResidentKiB()));
    return over ? 1 : 0;
}

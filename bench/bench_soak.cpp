// Long use in one process against the local service: sign-in and sign-out cycles, catalog
// reloads through the catalog notifier and downloads of a small assistant, then what grew.
// Resident memory after the first 50 cycles against the end, the container's live entries and
// the live network replies; run it in the test build too, where AddressSanitizer's leak check
// reports what was never freed when the process ends.
//   cmake --build --preset release --target bench_soak && build/release/bench/bench_soak
//   cmake --build --preset test --target bench_soak && build/test/bench/bench_soak 50 20 10
// Arguments: cycles (500), catalog reloads (200), downloads (100).

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "auth/auth_provider.h"
#include "bench_client.h"
#include "bench_support.h"
#include "http/http_client.h"
#include "models/credentials.h"
#include "repositories/script_repository_impl.h"
#include "scripts/script_list.h"
#include "services/api_client.h"

using namespace tarnwick;

namespace {

struct Counts {
    qint64 rssKiB = 0;
    int entries = 0;
    int replies = 0;
};

Counts counts(ProviderContainer& container, ApiClient& api) {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    return {bench::residentKiB(), container.liveEntryCount(), api.http().liveReplyCount()};
}

void print(const char* when, const Counts& c) {
    std::printf("%-28s resident %8.1f MiB, container entries %3d, live replies %d\n", when,
                c.rssKiB / 1024.0, c.entries, c.replies);
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int cycles = argc > 1 ? std::max(51, std::atoi(argv[1])) : 500;
    const int reloads = argc > 2 ? std::max(1, std::atoi(argv[2])) : 200;
    const int downloads = argc > 3 ? std::max(1, std::atoi(argv[3])) : 100;
    QTemporaryDir folder;
    auto preferences =
        std::make_shared<SettingsPreferences>(folder.filePath(QStringLiteral("p.ini")));
    bench::ServiceProcess service;
    if (!service.start({QStringLiteral("--latest-code"), QStringLiteral("1")}) ||
        !bench::signIn(service.base))
        return 1;

    ProviderContainer container;
    PlatformPieces platform = bench::clientPlatform(preferences, service.base);
    platform.paths = std::make_shared<bench::FolderPaths>(folder.path());
    const ServiceGraph graph = createProviderOverrides(container, platform);
    const Credentials credentials{QStringLiteral("bench001"), QStringLiteral("bench001")};
    const DeviceDescription device{QStringLiteral("d"), QStringLiteral("soak"),
                                   QStringLiteral("pc")};
    const auto auth = container.read(authProvider);
    QElapsedTimer clock;
    clock.start();

    Counts afterFifty;
    for (int i = 1; i <= cycles; ++i) {
        if (!bench::wait(auth->login(credentials, device))) {
            std::fprintf(stderr, "sign-in %d failed\n", i);
            return 1;
        }
        QCoro::waitFor(auth->logout());
        if (i == 50) {
            afterFifty = counts(container, *graph.apiClient);
            print("after 50 cycles:", afterFifty);
        }
    }
    const Counts afterCycles = counts(container, *graph.apiClient);
    print("after the cycles:", afterCycles);

    // Signed in for the rest: the catalog reloaded, a small assistant downloaded again and again.
    if (!bench::wait(auth->login(credentials, device))) return 1;
    const auto list = container.read(scriptListProvider);
    for (int i = 0; i < reloads; ++i) {
        QCoro::waitFor(list->loadData());
        if (list->state().scripts.isEmpty()) {
            std::fprintf(stderr, "reload %d gave no catalog\n", i);
            return 1;
        }
    }
    const Counts afterReloads = counts(container, *graph.apiClient);
    print("after the reloads:", afterReloads);
    const QString id = list->state().scripts.first().id;
    for (int i = 0; i < downloads; ++i) {
        const auto path = bench::wait(
            graph.scriptRepository->downloadScript(id, nullptr, QStringLiteral("bench001")));
        if (path.isFailure()) {
            std::fprintf(stderr, "download %d failed: %s\n", i,
                         qPrintable(path.failure().message()));
            return 1;
        }
        QFile::remove(path.value());
    }
    QCoro::waitFor(auth->logout());
    const Counts end = counts(container, *graph.apiClient);
    print("at the end:", end);

    const double grewMiB = (end.rssKiB - afterFifty.rssKiB) / 1024.0;
    std::printf(
        "%d cycles, %d reloads, %d downloads in %.1f s; resident memory grew %.2f MiB "
        "from the 50th cycle to the end (budget 5); container entries %d → %d, live "
        "replies %d → %d\n",
        cycles, reloads, downloads, clock.elapsed() / 1000.0, grewMiB, afterFifty.entries,
        end.entries, afterFifty.replies, end.replies);
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer keeps freed memory in quarantine: the leak check at exit is what counts.
    std::printf("(memory growth not judged under AddressSanitizer)\n");
    const bool memoryOk = true;
#else
    const bool memoryOk = grewMiB <= 5.0;
#endif
    const bool ok = memoryOk && end.entries <= afterFifty.entries && end.replies == 0;
    std::printf("%s\n", ok ? "soak: within budget" : "soak: OVER BUDGET");
    return ok ? 0 : 2;
}

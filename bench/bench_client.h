#pragma once

// The platform pieces of an in-process client in the benchmarks: preferences on disk, secrets
// in memory, the real paths, processes and link opener, the service at `base`.

#include <QEvent>
#include <QObject>
#include <memory>

#include "bench_support.h"
#include "qt_app_paths.h"
#include "qt_process_runner.h"
#include "qt_url_opener.h"
#include "service_graph.h"
#include "settings_preferences.h"

namespace tarnwick::bench {

// Counts the paint events of what it filters, so a frame can be awaited.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

inline PlatformPieces clientPlatform(std::shared_ptr<SettingsPreferences> preferences,
                                     const QString& base) {
    PlatformPieces platform;
    platform.preferences = std::move(preferences);
    platform.protectedStore = std::make_shared<MemoryStore>();
    platform.paths = std::make_shared<QtAppPaths>();
    platform.processes = std::make_shared<QtProcessRunner>();
    platform.urlOpener = std::make_shared<QtUrlOpener>();
    platform.http.baseUrl = QUrl(base);
    return platform;
}

}  // namespace tarnwick::bench

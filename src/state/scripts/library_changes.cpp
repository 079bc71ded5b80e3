/*
 * Keeps one LibraryChanges object alive for each session read from the container. It also lets a
 * listener run a reload after each change that some other object announces, with the reload
 * deferred to a later turn of the event loop.
 */
#include "scripts/library_changes.h"

#include <QPointer>
#include <QTimer>

#include "qobject_pointer.h"
#include "session/session.h"

namespace tarnwick {

const Provider<LibraryChanges> libraryChangesProvider(
    QStringLiteral("libraryChangesProvider"),
    [](ProviderContainer& c) {
        c.read(sessionProvider);  // one per session
        return makeQObjectShared<LibraryChanges>();
    },
    ProviderLifetime::KeepAlive);

void onLibraryChanged(const LibraryChanges& changes, QObject* listener,
                      std::function<void()> reload) {
    QObject::connect(&changes, &LibraryChanges::changed, listener,
                     [listener, reload = std::move(reload)](QObject* origin) {
                         // The listener's own announcement is skipped, since it has already
                         // updated its state.
                         if (origin == listener) return;
                         // Using the listener as the timer's context drops the reload if the
                         // listener is destroyed first. It also runs the reload outside the
                         // emitter's call stack.
                         QTimer::singleShot(0, listener, reload);
                     });
}

}  // namespace tarnwick

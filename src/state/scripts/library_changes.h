#pragma once

#include <QObject>

#include "provider_container.h"

namespace tarnwick {

// Tells the catalog and the library of a session that the user's library changed (an assistant
// added, downloaded or deleted), so that each reloads what it shows of it.
class LibraryChanges : public QObject {
    Q_OBJECT
public:
    // `origin` made the change and has its own state up to date already.
    void announce(QObject* origin) { Q_EMIT changed(origin); }

Q_SIGNALS:
    void changed(QObject* origin);
};

// One per session: a change announced in a session that ended reaches nobody of the next.
extern const Provider<LibraryChanges> libraryChangesProvider;

// Runs `reload` on the next turn of the event loop after each change that `listener` did not
// make itself, while `listener` lives.
void onLibraryChanged(const LibraryChanges& changes, QObject* listener,
                      std::function<void()> reload);

}  // namespace tarnwick

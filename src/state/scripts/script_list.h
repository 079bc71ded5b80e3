#pragma once

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <chrono>
#include <optional>

#include "models/script_models.h"
#include "provider_container.h"
#include "record.h"
#include "session/session.h"

namespace tarnwick {

class LibraryChanges;

namespace record {
template <>
struct Traits<QSet<QString>> {
    static QString text(const QSet<QString>& set) {
        QStringList sorted(set.begin(), set.end());
        sorted.sort();
        return QLatin1Char('{') + sorted.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
};
}  // namespace record

struct ScriptListState {
    QList<ScriptModel> scripts;
    QSet<QString> myScriptIds;
    bool isLoading = false;
    QString keyword;
    std::optional<QString> selectedTagId;
    std::optional<QString> selectedSort;
    QString sortOrder = QStringLiteral("desc");
    std::optional<QString> errorMessage;

    static QString typeName() { return QStringLiteral("ScriptListState"); }
    static constexpr auto fields() {
        using namespace record;
        using R = ScriptListState;
        return std::tuple{local("scripts", &R::scripts),
                          local("myScriptIds", &R::myScriptIds),
                          local("isLoading", &R::isLoading),
                          local("keyword", &R::keyword),
                          local("selectedTagId", &R::selectedTagId),
                          local("selectedSort", &R::selectedSort),
                          local("sortOrder", &R::sortOrder),
                          local("errorMessage", &R::errorMessage)};
    }
    TARNWICK_RECORD(ScriptListState)
};

// Tells the first catalog load that the library's ids have come, or will not come in this
// session; shared with the load that waits for it, so it outlives a notifier that goes meanwhile.
class LibraryIdsArrival : public QObject {
    Q_OBJECT
public:
    bool isSettled() const { return _settled; }
    // Once: later calls change nothing.
    void settle() {
        if (_settled) return;
        _settled = true;
        Q_EMIT settled();
    }

Q_SIGNALS:
    void settled();

private:
    bool _settled = false;
};

// The catalog page's state: the whole catalog, the library's ids, search, tag and sort.
class ScriptList : public QObject {
    Q_OBJECT
public:
    // Made for one session; loads on the next turn when someone is signed in.
    ScriptList(ProviderContainer& container, const Session& session);

    const ScriptListState& state() const { return _state; }
    QList<ScriptModel> filteredScripts() const;

    QCoro::Task<> loadData();
    QCoro::Task<> loadMyScripts();
    QCoro::Task<bool> addToMyScripts(ScriptModel script);
    void updateKeyword(const QString& keyword);
    void updateTagId(std::optional<QString> tagId);
    void updateSort(std::optional<QString> sortKey);
    void toggleSortOrder();
    void clearError();
    void resetState();

    // How long the first catalog load waits for the library's ids before it starts anyway.
    static constexpr std::chrono::milliseconds kLibraryIdsWait{3000};

Q_SIGNALS:
    void stateChanged();

private:
    void setState(ScriptListState state);
    QCoro::Task<> loadMyScriptsThenData();
    QCoro::Task<> loadMyScriptsAndSettle();

    ProviderContainer& _container;
    const Session _session;
    std::shared_ptr<LibraryChanges> _changes;
    ScriptListState _state;
    std::shared_ptr<LibraryIdsArrival> _libraryIds;  // while the first load waits for them
    bool _sessionEnded = false;                      // the user left: late answers are dropped
};

extern const Provider<ScriptList> scriptListProvider;  // kept alive once read

}  // namespace tarnwick

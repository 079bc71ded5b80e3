#pragma once

#include <QCoroTask>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <optional>

#include "downloads/script_downloader.h"
#include "http/http_types.h"
#include "models/script_models.h"
#include "provider_container.h"
#include "record.h"
#include "repositories/script_repository.h"
#include "scripts/download_progress.h"
#include "session/session.h"

namespace tarnwick {

class LibraryChanges;
class TaskbarDownloads;

namespace record {
template <>
struct Traits<QMap<QString, DownloadProgress>> {
    static QString text(const QMap<QString, DownloadProgress>& map) {
        QStringList parts;
        for (auto it = map.begin(); it != map.end(); ++it)
            parts << it.key() + QStringLiteral(": ") + it->toString();
        return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
};
template <>
struct Traits<QMap<QString, QString>> {
    static QString text(const QMap<QString, QString>& map) {
        QStringList parts;
        for (auto it = map.begin(); it != map.end(); ++it)
            parts << it.key() + QStringLiteral(": ") + it.value();
        return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
};
}  // namespace record

struct MyScriptState {
    QList<ScriptModel> scripts;
    bool isLoading = false;
    QString searchKeyword;
    QString sortBy = QStringLiteral("name");
    QString sortOrder = QStringLiteral("asc");
    std::optional<QString> errorMessage;
    QMap<QString, DownloadProgress> downloadProgress;
    // Assistants whose file must be fetched afresh before they can start (gone or changed
    // after it was verified, refused by the security software), with what their card says.
    QMap<QString, QString> fileProblems;
    // Assistants whose start waits (another program, a virus scanner, holds the file), with the
    // words their card shows meanwhile.
    QMap<QString, QString> startNotices;
    // Assistants whose start waits for the user's answer: the file comes from another host, or
    // has other digests, than the same version verified here before; with what the card asks.
    QMap<QString, QString> changePrompts;

    static QString typeName() { return QStringLiteral("MyScriptState"); }
    static constexpr auto fields() {
        using namespace record;
        using R = MyScriptState;
        return std::tuple{local("scripts", &R::scripts),
                          local("isLoading", &R::isLoading),
                          local("searchKeyword", &R::searchKeyword),
                          local("sortBy", &R::sortBy),
                          local("sortOrder", &R::sortOrder),
                          local("errorMessage", &R::errorMessage),
                          local("downloadProgress", &R::downloadProgress),
                          local("fileProblems", &R::fileProblems),
                          local("startNotices", &R::startNotices),
                          local("changePrompts", &R::changePrompts)};
    }
    TARNWICK_RECORD(MyScriptState)
};

// Carries the user's answer to a changed source to the start that waits for it.
class ChangeAnswer : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void answered(bool goOn);
};

// The library page's state, and the start flow: one start at a time, download on demand,
// launch, then hand over to the running state.
class MyScript : public QObject {
    Q_OBJECT
public:
    static constexpr int kProgressRemovalMs = 1000;
    // How long a finished download's entry stays (tests shorten it).
    void setProgressRemovalDelay(int ms) { _progressRemovalMs = ms; }

    // Made for one session; loads on the next turn when someone is signed in.
    MyScript(ProviderContainer& container, const Session& session);

    const MyScriptState& state() const { return _state; }
    QList<ScriptModel> filteredAndSortedScripts() const;
    bool isStarting() const { return _isStarting; }

    QCoro::Task<> loadData();
    void updateSearchKeyword(const QString& keyword);
    // Nothing on success, else the message to show.
    QCoro::Task<std::optional<QString>> startScript(QString scriptId);
    // "重新下载" of a card whose file is gone or changed: the file is deleted, downloaded
    // afresh and started, as a start would.
    QCoro::Task<std::optional<QString>> redownloadScript(QString scriptId);
    QCoro::Task<std::optional<QString>> deleteScript(QString scriptId);
    // The card's answer to its change prompt: go on with the start, or stop it. Nothing when
    // that assistant's start asks nothing now.
    void answerChange(const QString& scriptId, bool goOn);
    void resetState();
    ~MyScript() override;

Q_SIGNALS:
    void stateChanged();

private:
    void setState(MyScriptState state);
    std::optional<ScriptModel> _findScriptById(const QString& id) const;
    QCoro::Task<std::optional<QString>> beginStart(QString scriptId, bool afresh);
    QCoro::Task<std::optional<QString>> runStart(QString scriptId, bool afresh);
    void setFileProblem(const QString& id, std::optional<QString> text);
    void setStartNotice(const QString& id, std::optional<QString> text);
    // Sets or (with no text) clears the entry of `id` in one of the state's per-assistant word
    // maps.
    void setWords(QMap<QString, QString> MyScriptState::*words, const QString& id,
                  std::optional<QString> text);
    QCoro::Task<std::optional<QString>> _downloadForRun(QString scriptId,
                                                        std::shared_ptr<CancelToken> session);
    void _scheduleProgressRemoval(const QString& id);
    static QCoro::Task<bool> askAboutChange(QPointer<MyScript> self, QString scriptId,
                                            ScriptSourceChange change);
    void setProgress(const QString& id, std::optional<DownloadProgress> progress);

    ProviderContainer& _container;
    const Session _session;
    std::shared_ptr<LibraryChanges> _changes;
    std::shared_ptr<TaskbarDownloads> _taskbar;
    MyScriptState _state;
    bool _isStarting = false;
    // The start waiting for an answer to a change prompt (one start runs at a time).
    QString _askingFor;
    std::shared_ptr<ChangeAnswer> _changeAnswer = std::make_shared<ChangeAnswer>();
    bool _reloadWanted = false;
    bool _sessionEnded = false;  // the user left: late answers are dropped
    int _progressRemovalMs = kProgressRemovalMs;
};

extern const Provider<MyScript> myScriptProvider;  // kept alive once read

}  // namespace tarnwick

#pragma once

#include <QList>
#include <memory>

#include "repositories/script_repository.h"

namespace tarnwick {

class ScriptRemoteDatasource;
class ScriptLocalDatasource;
class ScriptDownloader;
class ScriptLauncher;
class UserApiService;

class ScriptRepositoryImpl final : public ScriptRepository,
                                   public std::enable_shared_from_this<ScriptRepositoryImpl> {
public:
    ScriptRepositoryImpl(std::shared_ptr<ScriptRemoteDatasource> remote,
                         std::shared_ptr<ScriptLocalDatasource> local,
                         std::shared_ptr<ScriptDownloader> downloader,
                         std::shared_ptr<ScriptLauncher> launcher,
                         std::shared_ptr<UserApiService> userApi);

    QCoro::Task<Result<QList<ScriptModel>>> getScriptList() override;
    QCoro::Task<Result<QList<TagModel>>> getTags() override;
    QCoro::Task<Result<ScriptModel>> getScriptDetail(QString id) override;
    QCoro::Task<Result<void>> addToMyScripts(QString userId, QString scriptId) override;
    QCoro::Task<Result<QList<ScriptModel>>> getMyScripts() override;
    QCoro::Task<Result<QString>> downloadScript(QString id, ProgressCallback onProgress,
                                                std::optional<QString> username,
                                                std::shared_ptr<CancelToken> cancel = {},
                                                NoticeCallback onNotice = {},
                                                ChangeCallback confirmChange = {}) override;
    QCoro::Task<Result<ScriptModel>> getScriptInfo(QString id) override;
    ScriptLocalFacts getScriptLocalFacts(const QString& id) override;
    std::optional<QString> getScriptLocalPath(const QString& id) override;
    QCoro::Task<Result<void>> startScript(QString id,
                                          std::shared_ptr<CancelToken> cancel = {}) override;
    QCoro::Task<ScriptFileState> checkScriptFile(QString id, NoticeCallback onWait = {}) override;
    QCoro::Task<Result<void>> discardScriptFile(QString id) override;
    QCoro::Task<Result<void>> deleteScript(QString id) override;
    // The pauses between opens of a file another process holds (tests shorten them).
    void setLockedFileWaits(QList<int> ms) { _lockedFileWaitsMs = std::move(ms); }
    QCoro::Task<> setCurrentUser(std::optional<QString> username) override;

    QCoro::Task<QList<UserAssistantItem>> _fetchAllMyAssistants();
    // Deletes the file of one pending record and forgets the record; errors leave it in place.
    QCoro::Task<> _cleanupPendingDeleteFile(QString id);

private:
    QCoro::Task<Result<QList<ScriptModel>>> _getMyScriptsFromApi();
    // Records the file as verified: the digest the download was checked against, or its own.
    QCoro::Task<> _recordVerified(QString id, QString path, VerifiedFile facts);
    QCoro::Task<ScriptFileState> _checkScriptFile(QString id, NoticeCallback onWait);
    // Asks about a changed source and records the answer; false stops the download.
    QCoro::Task<bool> _askAboutChange(QString id, ScriptSourceChange change, ChangeCallback confirm,
                                      std::shared_ptr<CancelToken> cancel);
    // Appends to the assistant's history; a store that refuses is logged, nothing more.
    QCoro::Task<> _remember(QString id, ScriptEvent::Kind kind, QString detail);

    std::shared_ptr<ScriptRemoteDatasource> _remote;
    std::shared_ptr<ScriptLocalDatasource> _local;
    std::shared_ptr<ScriptDownloader> _downloader;
    std::shared_ptr<ScriptLauncher> _launcher;
    std::shared_ptr<UserApiService> _userApi;
    // About ten seconds in all: a scanner's check of a fresh file is usually over by then.
    QList<int> _lockedFileWaitsMs{100, 200, 400, 800, 1500, 2000, 2500, 2500};
};

// At start-up: deletes the files of the current user's pending records one after another;
// a record whose file cannot be deleted stays for the next start.
QCoro::Task<> cleanupPendingDeleteFiles(std::shared_ptr<ScriptLocalDatasource> local,
                                        std::shared_ptr<ScriptDownloader> downloader);

}  // namespace tarnwick

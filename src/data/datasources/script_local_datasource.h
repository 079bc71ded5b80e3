#pragma once

#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "preference_keys.h"

namespace tarnwick {

class Preferences;

// An ordered map from assistant id to path, as the "id=path" lists store it.
using IdPathMap = QList<QPair<QString, QString>>;

// A downloaded file as it was when it passed its checks.
struct VerifiedFile {
    QString md5;  // lower-case hexadecimal
    qint64 size = 0;
    qint64 modifiedMs = 0;  // last modification, milliseconds since the epoch (UTC)

    // "md5|size|mtime"; nothing from a text that is not of that form.
    QString toText() const;
    static std::optional<VerifiedFile> fromText(const QString& text);
    friend bool operator==(const VerifiedFile&, const VerifiedFile&) = default;
};

// Per-user lists of downloaded assistants, their paths and pending deletions, in the
// preferences. Reads never throw (a damaged list reads as empty); writes pass store errors on.
class ScriptLocalDatasource {
public:
    explicit ScriptLocalDatasource(std::shared_ptr<Preferences> preferences)
        : _preferences(std::move(preferences)) {}

    QCoro::Task<> setCurrentUser(std::optional<QString> username);
    // MD5 of the current user name and "_", or nothing when no one is signed in.
    QString _userPrefix() const;

    QStringList getDownloadedScriptIds() const;
    QCoro::Task<> addDownloadedScript(QString id);
    QCoro::Task<> removeDownloadedScript(QString id);

    IdPathMap getScriptPathsMap() const;
    std::optional<QString> getScriptPath(const QString& id) const;
    QCoro::Task<> saveScriptPath(QString id, QString path);
    QCoro::Task<> removeScriptPath(QString id);

    std::optional<VerifiedFile> getVerifiedFile(const QString& id) const;
    QCoro::Task<> saveVerifiedFile(QString id, VerifiedFile file);
    QCoro::Task<> removeVerifiedFile(QString id);

    IdPathMap getPendingDeleteRecords() const;
    QCoro::Task<> addPendingDeleteRecord(QString id, QString path);
    QCoro::Task<> removePendingDeleteRecord(QString id);
    // Removes every record of these ids with one write of the list (none when no id is there).
    QCoro::Task<> removePendingDeleteRecords(QStringList ids);
    // The stored current user name, or nothing.
    std::optional<QString> currentUser() const;

    // "id=path" texts: split at the first "=", skipping texts without one; a later id wins.
    static IdPathMap parseIdPathList(const QStringList& texts);

private:
    using List = Preference<QStringList>;
    IdPathMap readMap(const List& list) const;
    void writeMap(const List& list, const IdPathMap& map);
    // Read the list, change one entry, write it back, in one step.
    void setIn(const List& list, const QString& id, const QString& path);
    void removeFrom(const List& list, const QString& id);

    std::shared_ptr<Preferences> _preferences;
};

}  // namespace tarnwick

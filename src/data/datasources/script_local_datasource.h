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

// A downloaded file as it was when it passed its checks, and where it came from.
struct VerifiedFile {
    QString md5;  // lower-case hexadecimal
    qint64 size = 0;
    qint64 modifiedMs = 0;  // last modification, milliseconds since the epoch (UTC)
    // Known for files verified since the store kept them (schema 2); empty or 0 before.
    qint64 verifiedAtMs = 0;  // when the checks passed, milliseconds since the epoch (UTC)
    QString sha256{};         // lower-case hexadecimal
    QString host{};           // the host the file was downloaded from
    QString version{};        // the assistant's version the file is

    // "md5|size|mtime|verifiedAt|sha256|host|version" (the version last: it may hold "|"); the
    // first schema's "md5|size|mtime" reads with the rest unknown. Nothing from a text of
    // neither form.
    QString toText() const;
    static std::optional<VerifiedFile> fromText(const QString& text);
    friend bool operator==(const VerifiedFile&, const VerifiedFile&) = default;
};

// One thing that happened to an assistant's file on this machine.
struct ScriptEvent {
    enum class Kind {
        Downloaded,
        Resumed,
        Verified,
        Started,
        StartRefused,
        FileGone,  // gone or changed after it was verified (a scanner's quarantine)
        FileDeleted,
        DownloadFailed,
        SourceChanged,
        DigestChanged,
    };
    qint64 atMs = 0;  // milliseconds since the epoch (UTC)
    Kind kind = Kind::Downloaded;
    QString detail;  // in the user's words; may be empty

    // "atMs|kind|detail" with the kind's stored name; nothing from a text not of that form or
    // of an unknown kind.
    QString toText() const;
    static std::optional<ScriptEvent> fromText(const QString& text);
    static QString kindName(Kind kind);
    // What the history shows for the kind ("下载完成", "启动被拒绝", ...).
    static QString kindText(Kind kind);
    friend bool operator==(const ScriptEvent&, const ScriptEvent&) = default;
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
    // The record of a file thrown away for a fresh download, kept to compare that download with.
    std::optional<VerifiedFile> getPreviousVerifiedFile(const QString& id) const;
    QCoro::Task<> savePreviousVerifiedFile(QString id, VerifiedFile file);
    QCoro::Task<> removePreviousVerifiedFile(QString id);

    // The assistant's history on this machine, oldest first: at most kHistoryLength entries.
    static constexpr int kHistoryLength = 20;
    QList<ScriptEvent> getHistory(const QString& id) const;
    // Appends the event, dropping the assistant's oldest beyond kHistoryLength.
    QCoro::Task<> addHistory(QString id, ScriptEvent event);
    QCoro::Task<> removeHistory(QString id);

    // The per-user lists' layout; 1 is the layout before it was recorded.
    static constexpr int kSchema = 2;
    // Brings the current user's lists to kSchema, keeping what they hold (the verified records
    // of schema 1 gain the fields they lack, unknown). Nothing when they are already there.
    QCoro::Task<> migrate();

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
    // The verified-file record of `id` in `list`, none when it has none or it does not read.
    std::optional<VerifiedFile> verifiedFileIn(const List& list, const QString& id) const;

    std::shared_ptr<Preferences> _preferences;
};

}  // namespace tarnwick

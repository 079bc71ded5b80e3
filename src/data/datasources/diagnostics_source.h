#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>
#include <optional>

#include "result.h"

namespace tarnwick {

class AppPaths;
class ProtectedStore;

// What the diagnostics say about this machine and this client.
struct DiagnosticsFacts {
    QString clientVersion;  // "1.2.0 (内部版本 7)"
    QString system;         // the operating system, its version and kernel
    QString qtVersion;
    QString gatewayHost;  // host and port only: no path, no user information
    bool secureStoreChecked = false;
    std::optional<QString> secureStoreProblem;  // checked and none: it works
    QString assistantsFolder;
    qint64 freeBytes = -1;  // unknown when negative
    int assistantsOnDisk = 0;
    QString logFolder;  // empty when no log file is written
    QStringList lastLogLines;
};

// Gathers the diagnostics and writes the file the user can send to support: read from this
// machine only, nothing uploaded. The user's home folder is written "~" ("%USERPROFILE%" on
// Windows; it names the user) and
// the preferences go out with every value that is personal or secret hidden.
class DiagnosticsSource {
public:
    static constexpr int kLogLinesShown = 50;

    struct Pieces {
        std::shared_ptr<ProtectedStore> protectedStore;
        std::shared_ptr<AppPaths> paths;
        QUrl gateway;
        QString preferencesFile;  // empty: none to export
    };
    explicit DiagnosticsSource(Pieces pieces);

    // Everything but the protected store, which checkSecureStore() tries.
    DiagnosticsFacts collect() const;
    // Writes, reads back and removes a probe entry: nothing when that works, else the store's
    // words.
    QCoro::Task<std::optional<QString>> checkSecureStore() const;

    // The summary as plain text, one "名称: 值" line per fact, then the last log lines.
    QString summaryText(const DiagnosticsFacts& facts) const;
    // The exported file: the summary, every log file, the masked preferences.
    QString exportText(const DiagnosticsFacts& facts) const;
    // Writes exportText() to `path` at once (a temporary file renamed in place); the failure
    // says why in the user's words.
    Result<void> writeExport(const DiagnosticsFacts& facts, const QString& path) const;

    // The preferences file's text with every value hidden except the few that say nothing
    // about the user (window geometry, close choice, skipped version, remember flags); a user's
    // scope in a key is hidden too.
    static QString maskedPreferences(const QString& iniText);
    // `text` with the user's home folder written "~" (Windows: "%USERPROFILE%").
    static QString withoutHome(QString text);

private:
    QString scriptsFolder() const;
    Pieces _pieces;
};

}  // namespace tarnwick

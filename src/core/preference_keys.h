#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <type_traits>

#include "platform/preferences.h"

namespace tarnwick {

// One entry of the preferences store: its key, its type and what a read gives when the entry is
// absent or cannot be read as that type. Entries kept per user or per window put a scope before
// the key ("<scope><key>").
template <typename T>
struct Preference {
    const char* key;
    T fallback{};

    QString name(const QString& scope = {}) const { return scope + QLatin1String(key); }

    // The stored value, or nothing.
    std::optional<T> stored(const Preferences& store, const QString& scope = {}) const {
        if constexpr (std::is_same_v<T, bool>)
            return store.getBool(name(scope));
        else if constexpr (std::is_same_v<T, double>)
            return store.getDouble(name(scope));
        else if constexpr (std::is_same_v<T, QString>)
            return store.getString(name(scope));
        else
            return store.getStringList(name(scope));
    }
    // The stored value, or the fallback.
    T read(const Preferences& store, const QString& scope = {}) const {
        return stored(store, scope).value_or(fallback);
    }
    // Throws PreferencesError when the value cannot be written.
    void write(Preferences& store, const T& value, const QString& scope = {}) const {
        if constexpr (std::is_same_v<T, bool>)
            store.setBool(name(scope), value);
        else if constexpr (std::is_same_v<T, double>)
            store.setDouble(name(scope), value);
        else if constexpr (std::is_same_v<T, QString>)
            store.setString(name(scope), value);
        else
            store.setStringList(name(scope), value);
    }
    void remove(Preferences& store, const QString& scope = {}) const { store.remove(name(scope)); }
};

// Every entry the client keeps in the preferences store.
namespace PreferenceKeys {
// The installation's random device identifier.
inline const Preference<QString> deviceId{"device_unique_id"};
// The signed-in user's record, as JSON.
inline const Preference<QString> user{"user"};
// "记住密码" and "自动登录" at the last sign-in.
inline const Preference<bool> rememberMe{"cred_remember_me", false};
inline const Preference<bool> autoLogin{"cred_auto_login", false};
// Whose library the per-user entries below belong to.
inline const Preference<QString> currentUsername{"current_username"};
// Per user (scope: the MD5 of the user name and "_"): the downloaded assistants' ids, and
// "id=path" lists of their files and of files waiting to be deleted.
inline const Preference<QStringList> downloadedScripts{"downloaded_scripts"};
inline const Preference<QStringList> scriptPaths{"script_paths"};
inline const Preference<QStringList> pendingDelete{"pending_delete"};
// Per user: "id=md5|size|mtime|verifiedAt|sha256|host|version" of each file as it was verified
// (times in milliseconds since the epoch), so that the check before a start is a look at the
// file's size and time, and a later download of the same version can be compared with it.
inline const Preference<QStringList> verifiedScripts{"verified_scripts"};
// Per user: the verified record of a file thrown away for "重新下载", until the next one is
// verified: what that download is compared with.
inline const Preference<QStringList> previousVerifiedScripts{"previous_verified_scripts"};
// Per user: "id=atMs|kind|detail", the last events of each assistant's file on this machine.
inline const Preference<QStringList> scriptHistory{"script_history"};
// Per user: the layout of the lists above (absent: the first one).
inline const Preference<double> scriptStoreSchema{"script_store_schema", 1};
// The close button's remembered choice ("exit" or "minimizeToTray").
inline const Preference<bool> rememberCloseChoice{"remember_close_choice", false};
inline const Preference<QString> closeBehavior{"close_behavior"};
// The version whose optional update "跳过此版本" set aside.
inline const Preference<QString> skippedVersion{"skipped_version"};
// Per window scope (scope: "login_window_" or "main_window_"): the geometry; a position is
// absent until the window was moved.
inline const Preference<double> windowWidth{"width", 1000};
inline const Preference<double> windowHeight{"height", 700};
inline const Preference<double> windowX{"x"};
inline const Preference<double> windowY{"y"};
inline const Preference<bool> windowMaximized{"maximized", false};
}  // namespace PreferenceKeys

}  // namespace tarnwick

// The preferences file as it may lie on disk after a crash or a hand edit: any bytes. Opening
// it never fails, every typed read answers, and a write after it lands and reads back.

#include <QTemporaryDir>

#include "fuzz_support.h"
#include "settings_preferences.h"

using namespace tarnwick;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ensureApplication();
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.ini"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        file.write(fuzz::bytes(data, size));
    }
    SettingsPreferences preferences(path);
    for (const char* key : {"device_unique_id", "remember_close_choice", "close_behavior",
                            "login_window_width", "main_window_maximized", "current_user"}) {
        const QString k = QString::fromLatin1(key);
        (void)preferences.getBool(k);
        (void)preferences.getInt(k);
        (void)preferences.getDouble(k);
        (void)preferences.getString(k);
        (void)preferences.getStringList(k);
    }
    preferences.setString(QStringLiteral("close_behavior"), QStringLiteral("exit"));
    if (preferences.getString(QStringLiteral("close_behavior")) != QStringLiteral("exit"))
        fuzz::fail("a write did not land", path);
    SettingsPreferences reopened(path);
    if (reopened.getString(QStringLiteral("close_behavior")) != QStringLiteral("exit"))
        fuzz::fail("a write did not reach the file", path);
    // The damaged file kept aside (if any) goes, so the folder does not fill up.
    for (const QString& aside : QDir(dir.path()).entryList(QDir::Files))
        if (aside != QStringLiteral("preferences.ini")) QFile::remove(dir.filePath(aside));
    return 0;
}

#pragma once

#include <QSettings>
#include <memory>

#include "platform/preferences.h"

namespace tarnwick {

// Preferences in an INI file through QSettings. A file that QSettings cannot parse is moved
// aside (kept for inspection, never silently overwritten) and the client starts with empty
// preferences; single values that cannot be read are absent.
class SettingsPreferences final : public Preferences {
public:
    explicit SettingsPreferences(const QString& filePath);

    // "<AppConfigLocation>/preferences.ini", or the folder named by TARNWICK_CONFIG_DIR.
    static QString defaultFilePath();

    std::optional<bool> getBool(const QString& key) const override;
    std::optional<qint64> getInt(const QString& key) const override;
    std::optional<double> getDouble(const QString& key) const override;
    std::optional<QString> getString(const QString& key) const override;
    std::optional<QStringList> getStringList(const QString& key) const override;

    void setBool(const QString& key, bool value) override;
    void setInt(const QString& key, qint64 value) override;
    void setDouble(const QString& key, double value) override;
    void setString(const QString& key, const QString& value) override;
    void setStringList(const QString& key, const QStringList& value) override;

    bool contains(const QString& key) const override;
    void remove(const QString& key) override;

    const QString& filePath() const { return _filePath; }
    // Where a damaged file was moved at start, or empty.
    const QString& quarantinedFile() const { return _quarantined; }

    // Damaged files are kept aside for a look, the newest few only and each cut to its start.
    static constexpr int kKeptDamagedCopies = 3;
    static constexpr qint64 kMaxDamagedCopyBytes = 1 << 20;

private:
    void pruneDamagedCopies() const;
    void open();
    void write(const QString& key, const QVariant& value);
    void commit();
    QVariant value(const QString& key) const;

    QString _filePath;
    QString _quarantined;
    std::unique_ptr<QSettings> _settings;
};

}  // namespace tarnwick

#include "settings_preferences.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "app_logger.h"

namespace tarnwick {

SettingsPreferences::SettingsPreferences(const QString& filePath) : _filePath(filePath) {
    QDir().mkpath(QFileInfo(_filePath).absolutePath());
    open();
}

QString SettingsPreferences::defaultFilePath() {
    QString dir = qEnvironmentVariable("TARNWICK_CONFIG_DIR");
    if (dir.isEmpty()) dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    return QDir(dir).filePath(QStringLiteral("preferences.ini"));
}

void SettingsPreferences::open() {
    _settings = std::make_unique<QSettings>(_filePath, QSettings::IniFormat);
    // Reading the whole file once tells whether it parses.
    (void)_settings->allKeys();
    if (_settings->status() != QSettings::FormatError) return;

    // QSettings refuses to write over a file it cannot parse, so every later change would be
    // lost. Keep the damaged file beside the new one and start afresh.
    _settings.reset();
    const QString aside =
        _filePath + QStringLiteral(".damaged-") +
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmsszzz"));
    if (QFile::rename(_filePath, aside)) {
        _quarantined = aside;
        // Enough to see what went wrong, never a disk filled with old copies.
        QFile kept(aside);
        if (kept.size() > kMaxDamagedCopyBytes) kept.resize(kMaxDamagedCopyBytes);
        pruneDamagedCopies();
        AppLogger::error(QStringLiteral("偏好设置文件已损坏，已另存为 ") + aside);
    } else {
        AppLogger::error(QStringLiteral("偏好设置文件已损坏且无法移走: ") + _filePath);
    }
    _settings = std::make_unique<QSettings>(_filePath, QSettings::IniFormat);
}

void SettingsPreferences::pruneDamagedCopies() const {
    const QFileInfo file(_filePath);
    QDir dir = file.absoluteDir();
    // The time in the name sorts them: the newest last.
    QStringList copies =
        dir.entryList({file.fileName() + QStringLiteral(".damaged-*")}, QDir::Files, QDir::Name);
    while (copies.size() > kKeptDamagedCopies) dir.remove(copies.takeFirst());
}

QVariant SettingsPreferences::value(const QString& key) const {
    return _settings->value(key);
}

std::optional<bool> SettingsPreferences::getBool(const QString& key) const {
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::Bool) return v.toBool();
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString();
        if (s == QLatin1String("true")) return true;
        if (s == QLatin1String("false")) return false;
    }
    return std::nullopt;
}

std::optional<qint64> SettingsPreferences::getInt(const QString& key) const {
    const QVariant v = value(key);
    if (!v.isValid() || v.typeId() == QMetaType::QStringList) return std::nullopt;
    bool ok = false;
    const qint64 n = v.toString().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

std::optional<double> SettingsPreferences::getDouble(const QString& key) const {
    const QVariant v = value(key);
    if (!v.isValid() || v.typeId() == QMetaType::QStringList) return std::nullopt;
    bool ok = false;
    const double d = v.toString().toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

std::optional<QString> SettingsPreferences::getString(const QString& key) const {
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::QString) return v.toString();
    return std::nullopt;
}

std::optional<QStringList> SettingsPreferences::getStringList(const QString& key) const {
    if (!_settings->contains(key)) return std::nullopt;
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::QStringList) return v.toStringList();
    // INI writes a one-element list as a plain value and an empty list as an invalid one.
    if (v.typeId() == QMetaType::QString) return QStringList{v.toString()};
    if (!v.isValid()) return QStringList{};
    return std::nullopt;
}

void SettingsPreferences::setBool(const QString& key, bool value) {
    write(key, value);
}
void SettingsPreferences::setInt(const QString& key, qint64 value) {
    write(key, value);
}
void SettingsPreferences::setDouble(const QString& key, double value) {
    write(key, value);
}
void SettingsPreferences::setString(const QString& key, const QString& value) {
    write(key, value);
}
void SettingsPreferences::setStringList(const QString& key, const QStringList& value) {
    write(key, value);
}

bool SettingsPreferences::contains(const QString& key) const {
    return _settings->contains(key);
}

void SettingsPreferences::remove(const QString& key) {
    _settings->remove(key);
    commit();
}

void SettingsPreferences::write(const QString& key, const QVariant& value) {
    _settings->setValue(key, value);
    commit();
}

void SettingsPreferences::commit() {
    // QSettings writes through a temporary file and a rename, so each change is atomic.
    _settings->sync();
    if (_settings->status() == QSettings::AccessError)
        throw PreferencesError(QStringLiteral("无法写入偏好设置: ") + _filePath);
}

}  // namespace tarnwick

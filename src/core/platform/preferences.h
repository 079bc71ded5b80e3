#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

namespace tarnwick {

// A preference that could not be written (folder not writable, disk full).
class PreferencesError : public std::runtime_error {
public:
    explicit PreferencesError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// The process-wide key-value preferences store. A getter answers nothing when the key is
// absent or its stored value cannot be read as the asked type. Every write reaches the disk
// before it returns, atomically for that key; a write that cannot reach the disk throws
// PreferencesError.
class Preferences {
public:
    virtual ~Preferences() = default;

    virtual std::optional<bool> getBool(const QString& key) const = 0;
    virtual std::optional<qint64> getInt(const QString& key) const = 0;
    virtual std::optional<double> getDouble(const QString& key) const = 0;
    virtual std::optional<QString> getString(const QString& key) const = 0;
    virtual std::optional<QStringList> getStringList(const QString& key) const = 0;

    virtual void setBool(const QString& key, bool value) = 0;
    virtual void setInt(const QString& key, qint64 value) = 0;
    virtual void setDouble(const QString& key, double value) = 0;
    virtual void setString(const QString& key, const QString& value) = 0;
    virtual void setStringList(const QString& key, const QStringList& value) = 0;

    virtual bool contains(const QString& key) const = 0;
    virtual void remove(const QString& key) = 0;
};

}  // namespace tarnwick

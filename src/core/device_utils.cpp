/*
 * Keeps one device identifier per installation. It is read from preferences, or generated as a
 * random version-4 UUID and written back, then held in memory until release(). init must come
 * first, or getDeviceId throws std::logic_error.
 */
#include "device_utils.h"

#include <QRandomGenerator>
#include <stdexcept>

#include "app_logger.h"
#include "platform/preferences.h"
#include "preference_keys.h"

namespace tarnwick {

std::shared_ptr<Preferences> DeviceUtils::_preferences;
QString DeviceUtils::_deviceId;

void DeviceUtils::init(std::shared_ptr<Preferences> preferences) {
    // Only the first store is kept; a later init does nothing while one is held.
    if (!_preferences) _preferences = std::move(preferences);
}

void DeviceUtils::release() {
    _preferences.reset();
    _deviceId.clear();
}

QCoro::Task<QString> DeviceUtils::getDeviceId() {
    // A held identifier is returned without reading preferences again.
    if (!_deviceId.isEmpty()) co_return _deviceId;
    if (!_preferences) throw std::logic_error("DeviceUtils.init was not called");
    QString id = PreferenceKeys::deviceId.read(*_preferences);
    // When no identifier is stored, a new one is made.
    if (id.isEmpty()) {
        id = generateDeviceId();
        try {
            PreferenceKeys::deviceId.write(*_preferences, id);
        } catch (const PreferencesError& e) {
            // The identifier still serves this run; the sign-in that follows says what is wrong.
            AppLogger::error(QStringLiteral("保存设备标识失败"), QString::fromUtf8(e.what()));
        }
    }
    _deviceId = id;
    co_return _deviceId;
}

QCoro::Task<QMap<QString, QString>> DeviceUtils::getDeviceInfo() {
    const QString id = co_await getDeviceId();
    co_return QMap<QString, QString>{
        {QStringLiteral("device_name"), QStringLiteral("Windows电脑")},
        {QStringLiteral("device_id"), id},
        {QStringLiteral("device_type"), QStringLiteral("pc")},
    };
}

QString DeviceUtils::formatUuid(std::array<quint8, 16> b) {
    // Sets the version nibble to 4 and the variant bits to binary 10: a byte 0xFF at index 6
    // becomes 0x4F, and at index 8 it becomes 0xBF.
    b[6] = static_cast<quint8>((b[6] & 0x0F) | 0x40);
    b[8] = static_cast<quint8>((b[8] & 0x3F) | 0x80);
    const QByteArray hex =
        QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()))
            .toHex();
    const QString h = QString::fromLatin1(hex);
    // Splits the 32 hex digits into groups of 8-4-4-4-12, which gives the 36-character form.
    return h.mid(0, 8) + QLatin1Char('-') + h.mid(8, 4) + QLatin1Char('-') + h.mid(12, 4) +
           QLatin1Char('-') + h.mid(16, 4) + QLatin1Char('-') + h.mid(20, 12);
}

QString DeviceUtils::generateDeviceId() {
    std::array<quint8, 16> bytes{};
    auto* rng = QRandomGenerator::system();
    // bounded(256) gives each byte a value from 0 to 255, drawn from the system generator.
    for (auto& byte : bytes) byte = static_cast<quint8>(rng->bounded(256));
    return formatUuid(bytes);
}

}  // namespace tarnwick

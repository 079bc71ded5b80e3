#include "device_utils.h"

#include <QRandomGenerator>
#include <stdexcept>

#include "app_logger.h"
#include "platform/preferences.h"

namespace tarnwick {

Preferences* DeviceUtils::_preferences = nullptr;
QString DeviceUtils::_deviceId;

QCoro::Task<> DeviceUtils::init(Preferences& preferences) {
    if (!_preferences) _preferences = &preferences;
    co_return;
}

QCoro::Task<QString> DeviceUtils::getDeviceId() {
    if (!_deviceId.isEmpty()) co_return _deviceId;
    if (!_preferences) throw std::logic_error("DeviceUtils.init was not called");
    const QString key = QString::fromLatin1(kDeviceIdKey);
    QString id = _preferences->getString(key).value_or(QString());
    if (id.isEmpty()) {
        id = generateDeviceId();
        try {
            _preferences->setString(key, id);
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
    b[6] = static_cast<quint8>((b[6] & 0x0F) | 0x40);
    b[8] = static_cast<quint8>((b[8] & 0x3F) | 0x80);
    const QByteArray hex =
        QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()))
            .toHex();
    const QString h = QString::fromLatin1(hex);
    return h.mid(0, 8) + QLatin1Char('-') + h.mid(8, 4) + QLatin1Char('-') + h.mid(12, 4) +
           QLatin1Char('-') + h.mid(16, 4) + QLatin1Char('-') + h.mid(20, 12);
}

QString DeviceUtils::generateDeviceId() {
    std::array<quint8, 16> bytes{};
    auto* rng = QRandomGenerator::system();
    for (auto& byte : bytes) byte = static_cast<quint8>(rng->bounded(256));
    return formatUuid(bytes);
}

void DeviceUtils::resetForTests() {
    _preferences = nullptr;
    _deviceId.clear();
}

}  // namespace tarnwick

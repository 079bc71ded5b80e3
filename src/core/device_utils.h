#pragma once

#include <QCoroTask>
#include <QMap>
#include <QString>
#include <array>
#include <memory>

namespace tarnwick {

class Preferences;

// The installation's random device identifier and the device description sent at sign-in.
class DeviceUtils {
public:
    // Takes the preferences store the identifier is kept in; later calls do nothing until
    // release().
    static void init(std::shared_ptr<Preferences> preferences);
    // Lets go of the store and of the identifier held in memory: the client is ending.
    static void release();
    static QCoro::Task<QString> getDeviceId();
    // "device_name", "device_id", "device_type".
    static QCoro::Task<QMap<QString, QString>> getDeviceInfo();

    // A version-4 UUID in canonical lower-case form from 16 random bytes.
    static QString formatUuid(std::array<quint8, 16> bytes);
    static QString generateDeviceId();

private:
    static std::shared_ptr<Preferences> _preferences;
    static QString _deviceId;
};

}  // namespace tarnwick

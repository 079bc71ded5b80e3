#pragma once

#include <QCoroTask>
#include <QMap>
#include <QString>
#include <array>

namespace tarnwick {

class Preferences;

// The installation's random device identifier and the device description sent at sign-in.
class DeviceUtils {
public:
    static constexpr auto kDeviceIdKey = "device_unique_id";

    // Takes the preferences store once; later calls do nothing.
    static QCoro::Task<> init(Preferences& preferences);
    static QCoro::Task<QString> getDeviceId();
    // "device_name", "device_id", "device_type".
    static QCoro::Task<QMap<QString, QString>> getDeviceInfo();

    // A version-4 UUID in canonical lower-case form from 16 random bytes.
    static QString formatUuid(std::array<quint8, 16> bytes);
    static QString generateDeviceId();

    // Forgets the store and the identifier held in memory (tests only).
    static void resetForTests();

private:
    static Preferences* _preferences;
    static QString _deviceId;
};

}  // namespace tarnwick

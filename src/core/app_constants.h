#pragma once

#include <QString>

namespace tarnwick {

// Version and build number of the running executable, set once at start-up.
class AppConstants {
public:
    static void initialize(const QString& version, const QString& buildNumber);
    static bool isInitialized();

    static QString version();
    static QString buildNumber();
    // "2.1.0 (15)".
    static QString displayVersion();
    static QString displayVersionOf(const QString& version, const QString& buildNumber);

private:
    static QString _version;
    static QString _buildNumber;
    static bool _initialized;
};

}  // namespace tarnwick

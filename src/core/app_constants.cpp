/*
 * Holds the version and build number in static fields that initialize sets once; any later call
 * throws std::logic_error, and readers that run before it get empty strings.
 */
#include "app_constants.h"

#include <stdexcept>

namespace tarnwick {

QString AppConstants::_version;
QString AppConstants::_buildNumber;
bool AppConstants::_initialized = false;

void AppConstants::initialize(const QString& version, const QString& buildNumber) {
    // The second call throws before touching either field, so the values from the first call stay
    // in place.
    if (_initialized) throw std::logic_error("AppConstants is set once, at start-up");
    _version = version;
    _buildNumber = buildNumber;
    _initialized = true;
}

bool AppConstants::isInitialized() {
    return _initialized;
}
QString AppConstants::version() {
    return _version;
}
QString AppConstants::buildNumber() {
    return _buildNumber;
}

QString AppConstants::displayVersion() {
    return displayVersionOf(_version, _buildNumber);
}

QString AppConstants::displayVersionOf(const QString& version, const QString& buildNumber) {
    return version + QStringLiteral(" (") + buildNumber + QLatin1Char(')');
}

}  // namespace tarnwick

#include "executable_version_reader.h"

namespace tarnwick {

ExecutableVersionInfo ExecutableVersionReader::read() const {
    return {QStringLiteral(TARNWICK_VERSION), QStringLiteral(TARNWICK_BUILD_NUMBER)};
}

}  // namespace tarnwick

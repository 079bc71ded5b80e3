/*
 * On POSIX the version comes from build-time values, not from the file.
 */
#include "build_version.h"
#include "executable_version_reader.h"

namespace tarnwick {

ExecutableVersionInfo ExecutableVersionReader::read() const {
    return builtVersion();
}

}  // namespace tarnwick

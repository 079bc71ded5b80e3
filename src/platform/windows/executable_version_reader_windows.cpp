#include "build_version.h"
#include "executable_version_reader.h"

#include <windows.h>
#include <QVarLengthArray>

namespace tarnwick {

// Reads VS_FIXEDFILEINFO: product version major.minor.patch, and the fourth part as the build
// number. Falls back to the values built in when the resource cannot be read.
ExecutableVersionInfo ExecutableVersionReader::read() const {
    const ExecutableVersionInfo compiledIn = builtVersion();
    wchar_t path[MAX_PATH];
    const DWORD len = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (len == 0 || len == MAX_PATH) return compiledIn;
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &handle);
    if (size == 0) return compiledIn;
    QVarLengthArray<char, 2048> data(static_cast<qsizetype>(size));
    if (!GetFileVersionInfoW(path, 0, size, data.data())) return compiledIn;
    VS_FIXEDFILEINFO* info = nullptr;
    UINT infoLen = 0;
    if (!VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&info), &infoLen) || !info)
        return compiledIn;
    const QString version = QStringLiteral("%1.%2.%3")
                                .arg(HIWORD(info->dwProductVersionMS))
                                .arg(LOWORD(info->dwProductVersionMS))
                                .arg(HIWORD(info->dwProductVersionLS));
    return {version, QString::number(LOWORD(info->dwProductVersionLS))};
}

}  // namespace tarnwick

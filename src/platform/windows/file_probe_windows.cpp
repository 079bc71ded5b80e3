#include "windows/file_probe_windows.h"

#ifdef Q_OS_WIN
#include <windows.h>

#include <QDir>

namespace tarnwick::windows {

unsigned long openForReadError(const QString& path) {
    const QString native = QDir::toNativeSeparators(path);
    const HANDLE file = CreateFileW(reinterpret_cast<const wchar_t*>(native.utf16()), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error ? error : ERROR_GEN_FAILURE;
    }
    CloseHandle(file);
    return 0;
}

}  // namespace tarnwick::windows
#endif

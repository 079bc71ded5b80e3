/*
 * Windows probes of a file through CreateFileW: whether it opens for reading, and when its data or
 * metadata last changed. Both open with every share mode, so the brief open denies no other
 * process reading, writing or deleting, and both close the handle before returning.
 */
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
        // A failed open yields nonzero even if the last error reads 0, so 0 keeps meaning success.
        return error ? error : ERROR_GEN_FAILURE;
    }
    CloseHandle(file);
    return 0;
}

std::optional<qint64> changeTimeMs(const QString& path) {
    const QString native = QDir::toNativeSeparators(path);
    const HANDLE file =
        CreateFileW(reinterpret_cast<const wchar_t*>(native.utf16()), FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    FILE_BASIC_INFO info{};
    const BOOL ok = GetFileInformationByHandleEx(file, FileBasicInfo, &info, sizeof info);
    CloseHandle(file);
    // A zero ChangeTime counts as unknown; converting it would give -11644473600000 ms, a time
    // before 1970.
    if (!ok || info.ChangeTime.QuadPart == 0) return std::nullopt;
    return fileTimeToMs(info.ChangeTime.QuadPart);
}

}  // namespace tarnwick::windows
#endif

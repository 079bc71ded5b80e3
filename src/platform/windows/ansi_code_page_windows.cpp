#include "windows/ansi_code_page_windows.h"

#ifdef Q_OS_WIN
#include <windows.h>

#include <QDir>

namespace tarnwick::windows {

std::optional<QByteArray> toAnsiCodePage(const QString& text) {
    if (text.isEmpty()) return QByteArray();
    const auto* wide = reinterpret_cast<const wchar_t*>(text.utf16());
    const int length = int(text.size());
    const UINT codePage = GetACP();
    // UTF-8 as the ANSI code page (the system-wide option) holds every valid text; the
    // default-character report is not allowed for it.
    const bool utf8 = codePage == CP_UTF8;
    const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    const int n = WideCharToMultiByte(codePage, flags, wide, length, nullptr, 0, nullptr,
                                      utf8 ? nullptr : &usedDefault);
    if (n <= 0 || usedDefault) return std::nullopt;
    QByteArray out(n, '\0');
    WideCharToMultiByte(codePage, flags, wide, length, out.data(), n, nullptr,
                        utf8 ? nullptr : &usedDefault);
    if (usedDefault) return std::nullopt;
    // A code page may map a character without reporting a default: read it back to be sure.
    const int back = MultiByteToWideChar(codePage, 0, out.constData(), n, nullptr, 0);
    std::wstring round(size_t(back > 0 ? back : 0), L'\0');
    if (back > 0) MultiByteToWideChar(codePage, 0, out.constData(), n, round.data(), back);
    if (QString::fromWCharArray(round.data(), qsizetype(round.size())) != text) return std::nullopt;
    return out;
}

bool fitsAnsiCodePage(const QString& text) {
    return toAnsiCodePage(text).has_value();
}

std::optional<QString> shortPathName(const QString& path) {
    const QString native = QDir::toNativeSeparators(path);
    const auto* wide = reinterpret_cast<const wchar_t*>(native.utf16());
    const DWORD n = GetShortPathNameW(wide, nullptr, 0);
    if (n == 0) return std::nullopt;
    std::wstring out(n, L'\0');
    const DWORD written = GetShortPathNameW(wide, out.data(), n);
    if (written == 0 || written >= n) return std::nullopt;
    return QString::fromWCharArray(out.data(), qsizetype(written));
}

}  // namespace tarnwick::windows
#endif

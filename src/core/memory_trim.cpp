#include "memory_trim.h"

#if defined(_WIN32)
#include <windows.h>
#elif defined(__linux__)
#include <sys/mman.h>

#include <QByteArray>
#include <QFile>
#include <QList>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#endif

namespace tarnwick {

#if defined(__linux__)
namespace {
// The pages of font files the text engine has read stay in the process as long as the files are
// mapped. They are never written, so they can go: the next read fetches them again from the
// system's file cache.
void dropFontPages() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) return;
    const QByteArray all = maps.readAll();
    for (const QByteArray& line : all.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 6) continue;
        const QByteArray& perms = fields[1];
        const QByteArray path = fields[5].toLower();
        // Read-only, never writable mappings of font files only.
        if (!perms.startsWith("r--")) continue;
        if (!path.endsWith(".ttf") && !path.endsWith(".ttc") && !path.endsWith(".otf") &&
            !path.endsWith(".otc"))
            continue;
        const QList<QByteArray> range = fields[0].split('-');
        if (range.size() != 2) continue;
        bool okStart = false, okEnd = false;
        const quintptr start = range[0].toULongLong(&okStart, 16);
        const quintptr end = range[1].toULongLong(&okEnd, 16);
        if (!okStart || !okEnd || end <= start) continue;
        madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED);
    }
}
}  // namespace
#endif

void trimProcessMemory() {
#if defined(_WIN32)
    SetProcessWorkingSetSize(GetCurrentProcess(), static_cast<SIZE_T>(-1), static_cast<SIZE_T>(-1));
#elif defined(__linux__)
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    dropFontPages();
#endif
}

}  // namespace tarnwick

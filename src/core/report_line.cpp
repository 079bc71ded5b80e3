#include "report_line.h"

#include <cstdio>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace tarnwick {

void reportLine(const QByteArray& line) {
    QByteArray out = line;
    out.append('\n');
#ifdef Q_OS_WIN
    // Straight to the handle the process was given: the C runtime of a program without a console
    // does not pass its standard output on to a pipe.
    const HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD written = 0;
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE)
        WriteFile(handle, out.constData(), DWORD(out.size()), &written, nullptr);
#else
    std::fwrite(out.constData(), 1, static_cast<size_t>(out.size()), stdout);
    std::fflush(stdout);
#endif
}

}  // namespace tarnwick

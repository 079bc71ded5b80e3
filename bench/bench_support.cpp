#include "bench_support.h"

#include <QFile>

namespace tarnwick::bench {

namespace {
qint64 statusField(const char* name) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(name))
            return line.mid(qstrlen(name)).trimmed().split(' ').first().toLongLong();
    return -1;
}
}  // namespace

qint64 residentKiB() {
    return statusField("VmRSS:");
}
qint64 peakResidentKiB() {
    return statusField("VmHWM:");
}

}  // namespace tarnwick::bench

// Cold start to the first painted login frame, and resident memory while the login window
// idles, of the client against a minimal Qt Widgets program that opens one window; both run
// alternately in the same session, on the same display platform.
//
//   bench_startup [runs=7] [idle-seconds=3]
//
// The goals, one line each: the first frame within 1.2 times and the idle resident memory within
// 1.25 times the minimal window with Chinese text; the exit code is 1 when either is over.
// Resident memory is VmRSS (peak: VmHWM) on Linux and the working set (peak: the peak working
// set) from GetProcessMemoryInfo on Windows, where the Windows build of this benchmark measures
// the Windows client and minimal window built with it (scripts/windows-bench runs it under Wine).
//
// The client runs against the local service (its own process) with empty preferences in a
// temporary folder; both programs print "first-frame" when their first frame is painted
// (the client does so when TARNWICK_REPORT_FIRST_FRAME is set). BENCH_CLIENT names another
// client executable to measure in place of this build's.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>

#include "bench_support.h"

#ifdef Q_OS_WIN
#include <windows.h>

#include <psapi.h>
#endif

namespace {

struct Sample {
    double firstFrameMs = 0;
    double rssMiB = 0;
    double peakMiB = 0;
};

struct Memory {
    double currentMiB = -1;
    double peakMiB = -1;
};

#ifdef Q_OS_WIN
// The working set and its peak, through the process memory API.
Memory residentMiB(qint64 pid) {
    Memory memory;
    const HANDLE process =
        OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_VM_READ, FALSE, DWORD(pid));
    if (process == nullptr) return memory;
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (GetProcessMemoryInfo(process, &counters, sizeof counters)) {
        memory.currentMiB = double(counters.WorkingSetSize) / (1024.0 * 1024.0);
        memory.peakMiB = double(counters.PeakWorkingSetSize) / (1024.0 * 1024.0);
    }
    CloseHandle(process);
    return memory;
}
#else
Memory residentMiB(qint64 pid) {
    Memory memory;
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return memory;
    const auto kib = [](const QByteArray& line) {
        return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    };
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) memory.currentMiB = kib(line);
        if (line.startsWith("VmHWM:")) memory.peakMiB = kib(line);
    }
    return memory;
}
#endif

std::optional<Sample> runOnce(const QString& program, const QStringList& arguments,
                              const QProcessEnvironment& env, int idleSeconds) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    if (!process.waitForStarted(10000)) return std::nullopt;
    Sample sample;
    QByteArray out;
    while (!out.contains("first-frame")) {
        if (!process.waitForReadyRead(20000)) {
            std::fprintf(stderr, "%s: no first frame\n%s\n", qPrintable(program),
                         process.readAllStandardError().constData());
            process.kill();
            process.waitForFinished();
            return std::nullopt;
        }
        out += process.readAllStandardOutput();
    }
    sample.firstFrameMs = clock.nsecsElapsed() / 1e6;
    // Idle: the update check and the tray start are over; the login window waits for input.
    QThread::sleep(idleSeconds);
    const Memory memory = residentMiB(process.processId());
    sample.rssMiB = memory.currentMiB;
    sample.peakMiB = memory.peakMiB;
#ifdef Q_OS_WIN
    // Closing the window would hide the client to the tray: it is ended outright.
    process.kill();
    process.waitForFinished();
#else
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished();
    }
#endif
    return sample;
}

// A program of the build tree by its host path; under Wine a Linux path is reached through Z:.
QString programPath(const QString& path) {
#ifdef Q_OS_WIN
    if (path.startsWith(QLatin1Char('/'))) return QStringLiteral("Z:") + path;
#endif
    return path;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const int idleSeconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;

    tarnwick::bench::ServiceProcess service;
    if (!service.start({})) {
        std::fprintf(stderr, "the local service did not start\n");
        return 1;
    }
    QTemporaryDir config;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
#ifndef Q_OS_WIN
    // Without a display, Qt's offscreen platform (on Windows the platform is the system's own).
    if (!env.contains(QStringLiteral("DISPLAY")) &&
        !env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
#endif
    env.insert(QStringLiteral("TARNWICK_CONFIG_DIR"), config.path());
    // The log file in the benchmark's folder unless the caller names one (or TARNWICK_LOG=off).
    if (!env.contains(QStringLiteral("TARNWICK_LOG_DIR")))
        env.insert(QStringLiteral("TARNWICK_LOG_DIR"), config.path() + QStringLiteral("/logs"));
    env.insert(QStringLiteral("TARNWICK_GATEWAY_URL"), service.base);
    env.insert(QStringLiteral("TARNWICK_REPORT_FIRST_FRAME"), QStringLiteral("1"));

    // BENCH_CLIENT: another build of the client (an earlier commit's, to compare side by side).
    const QString client =
        programPath(qEnvironmentVariable("BENCH_CLIENT", QStringLiteral(TARNWICK_CLIENT_PATH)));
    const QString minimal = programPath(QStringLiteral(TARNWICK_MINIMAL_PATH));
    struct Subject {
        const char* name;
        QString program;
        QStringList arguments;
        std::vector<double> ms, rss, peak;
    };
    Subject subjects[] = {
        {"client", client, {}, {}, {}, {}},
        {"minimal window", minimal, {}, {}, {}, {}},
        {"minimal window with Chinese text", minimal, {QStringLiteral("--text")}, {}, {}, {}}};
    // One warm-up of each fills the file cache: "cold" is a fresh process, not a cold disk.
    for (Subject& s : subjects) runOnce(s.program, s.arguments, env, 1);
    for (int i = 0; i < runs; ++i) {
        std::printf("run %d:", i + 1);
        for (Subject& s : subjects) {
            const auto sample = runOnce(s.program, s.arguments, env, idleSeconds);
            if (!sample) return 1;
            s.ms.push_back(sample->firstFrameMs);
            s.rss.push_back(sample->rssMiB);
            s.peak.push_back(sample->peakMiB);
            std::printf("  %s %.1f ms %.1f MiB |", s.name, sample->firstFrameMs, sample->rssMiB);
        }
        std::printf("\n");
    }
#ifdef Q_OS_WIN
    const QString defaultPlatform = QStringLiteral("windows");
    const char* memoryName = "working set";
    const char* memoryGoal = "idle working set / minimal window with Chinese text";
#else
    const QString defaultPlatform = QStringLiteral("xcb");
    const char* memoryName = "RSS";
    const char* memoryGoal = "idle resident memory / minimal window with Chinese text";
#endif
    std::printf("platform: %s; medians of %d runs\n",
                qPrintable(env.value(QStringLiteral("QT_QPA_PLATFORM"), defaultPlatform)), runs);
    const double cMs = median(subjects[0].ms), cRss = median(subjects[0].rss);
    for (Subject& s : subjects) {
        const double ms = median(s.ms), rss = median(s.rss);
        std::printf(
            "%-34s first frame %6.1f ms (client ratio %.2f)  idle %s %5.1f MiB (client "
            "ratio %.2f), peak %5.1f MiB\n",
            s.name, ms, cMs / ms, memoryName, rss, cRss / rss, median(s.peak));
    }
    const Subject& floor = subjects[2];
    bool over =
        tarnwick::bench::overGoal("first painted login frame / minimal window with Chinese text",
                                  cMs / median(floor.ms), 1.2);
    over |= tarnwick::bench::overGoal(memoryGoal, cRss / median(floor.rss), 1.25);
    return over ? 1 : 0;
}

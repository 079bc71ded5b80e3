/*
 * Helpers shared by the benchmarks. ServiceProcess runs the local service as a child process on a
 * free loopback port and publishes its address in `base`. signIn then registers and logs in a
 * fresh client against that address and keeps its tokens in memory. The remaining functions read
 * this process's resident memory and CPU time from the platform: /proc and getrusage on Linux, the
 * process APIs on Windows.
 */
#include "bench_support.h"

#include <QFile>
#include <QTcpServer>
#include <cstdio>

#include "event_bus.h"
#include "services/api_client.h"
#include "services/auth_api_service.h"
#include "services/secure_data_service.h"
#include "services/token_manager.h"

#ifdef Q_OS_WIN
#include <windows.h>

#include <psapi.h>
#else
#include <sys/resource.h>
#endif

namespace tarnwick::bench {

namespace {
// Returns the first number after `name` on its "/proc/self/status" line: for "VmRSS:   12345 kB"
// it gives 12345. It returns -1 when the file can't be opened or no line starts with `name`. Only
// the non-Windows build calls it.
[[maybe_unused]] qint64 statusField(const char* name) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(name))
            return line.mid(qstrlen(name)).trimmed().split(' ').first().toLongLong();
    return -1;
}
}  // namespace

// Ends the service with the benchmark object and waits for it, so the child doesn't keep running
// after the benchmark.
ServiceProcess::~ServiceProcess() {
    _process.terminate();
    _process.waitForFinished();
}

bool ServiceProcess::start(const QStringList& extraArguments) {
    // Listening with no port lets the system pick a free one; closing the probe frees that port
    // for the service to bind.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const int port = probe.serverPort();
    probe.close();
    base = QStringLiteral("http://127.0.0.1:%1").arg(port);
    QString program = QStringLiteral(TARNWICK_DEVSERVICE_PATH);
#ifdef Q_OS_WIN
    // The build tree's host path; under Wine a Linux path is reached through Z:.
    if (program.startsWith(QLatin1Char('/'))) program.prepend(QStringLiteral("Z:"));
#endif
    _process.setProgram(program);
    _process.setArguments(
        QStringList{QStringLiteral("--port"), QString::number(port), QStringLiteral("--quiet")} +
        extraArguments);
    _process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    _process.start();
    // The service counts as started once it writes anything to its standard output, within 120 s;
    // its errors go straight to the benchmark's stderr.
    if (_process.waitForReadyRead(120000)) return true;
    std::fprintf(stderr, "the local service did not start\n");
    return false;
}

// Returns nothing when login fails. The tokens live in a MemoryStore, so a run leaves no secrets
// behind.
std::optional<SignedInClient> signIn(const QString& base) {
    SignedInClient s;
    s.tokens = std::make_shared<TokenManager>(
        std::make_shared<SecureDataService>(std::make_shared<MemoryStore>()));
    HttpClientOptions http;
    http.baseUrl = QUrl(base);
    s.client = std::make_shared<ApiClient>(std::make_shared<EventBus>(), s.tokens, http);
    AuthApiService auth(s.client);
    const NewAccount account{QStringLiteral("bench001"), QStringLiteral("bench001")};
    // The registration result is not checked; only the login result decides whether sign-in
    // succeeds.
    wait(auth.registerUser(account));
    const SignInRequest signIn{
        account.username,
        account.password,
        {QStringLiteral("d"), QStringLiteral("bench"), QStringLiteral("pc")}};
    const auto login = wait(auth.login(signIn));
    if (login.isFailure()) {
        std::fprintf(stderr, "sign-in failed: %s\n", qPrintable(login.failure().message()));
        return std::nullopt;
    }
    // Stores the tokens in the same TokenManager the client was built with, before the caller gets
    // the client.
    QCoro::waitFor(s.tokens->saveTokens(login.value().accessToken, login.value().expiresAt,
                                        login.value().refreshToken));
    s.accessToken = login.value().accessToken;
    return s;
}

#ifdef Q_OS_WIN
// Windows: the working set and its peak.
namespace {
// The counters start zeroed and `cb` is set to the struct size. If the call fails, both figures
// therefore come out as 0.
PROCESS_MEMORY_COUNTERS memoryCounters() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters;
}
}  // namespace
qint64 residentKiB() {
    return qint64(memoryCounters().WorkingSetSize / 1024);
}
qint64 peakResidentKiB() {
    return qint64(memoryCounters().PeakWorkingSetSize / 1024);
}
double cpuSeconds() {
    FILETIME created, exited, kernel, user;
    // Failure gives -1, the same as the getrusage branch.
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return -1;
    const auto ticks = [](const FILETIME& t) {
        // Joins the two 32-bit halves. At 1e7 ticks a second, 25,000,000 ticks become 2.5 s.
        return (quint64(t.dwHighDateTime) << 32) | t.dwLowDateTime;  // 100 ns units
    };
    return double(ticks(kernel) + ticks(user)) / 1e7;
}
#else
qint64 residentKiB() {
    return statusField("VmRSS:");
}
qint64 peakResidentKiB() {
    return statusField("VmHWM:");
}
double cpuSeconds() {
    struct rusage usage {};
    if (getrusage(RUSAGE_SELF, &usage) != 0) return -1;
    // Adds whole seconds and microseconds: 3 s and 250000 µs give 3.25 s.
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}
#endif

}  // namespace tarnwick::bench

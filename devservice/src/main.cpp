/*
 * Starts the development service from the command line and keeps it running until Ctrl+C or
 * termination. Help exits with 0 after the usage text, bad options exit with 2 after the error and
 * the usage, and a failed start exits with 1. Once the service listens, its base URL is printed
 * and flushed, so a process reading the output sees it at once. Signals and console events only
 * quit the Qt event loop, and the service is stopped after that loop returns.
 */
#include <QCoreApplication>
#include <cstdio>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#include <QSocketNotifier>
#include <csignal>
#endif

#include "dev_service.h"

namespace {
#ifdef _WIN32
// Runs on a thread of its own that the system starts for Ctrl+C, Ctrl+Break and closing.
BOOL WINAPI onConsoleEvent(DWORD) {
    // Queued, so the quit runs in the main thread's event loop and not on the system's handler
    // thread.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                              Qt::QueuedConnection);
    return TRUE;
}
#else
// A signal handler may only do async-signal-safe work such as write(); the byte it writes wakes
// the notifier on the read end, and the quit runs in the event loop.
int signalPipe[2] = {-1, -1};
void onSignal(int) {
    const char c = 1;
    [[maybe_unused]] auto n = write(signalPipe[1], &c, 1);
}
#endif
}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QString error;
    bool help = false;
    const auto options = devservice::parseOptions(app.arguments().mid(1), &error, &help);
    if (help) {
        std::fputs(qPrintable(devservice::usage()), stdout);
        return 0;
    }
    if (!options) {
        std::fprintf(stderr, "tarnwick-devservice: %s\n\n%s", qPrintable(error),
                     qPrintable(devservice::usage()));
        return 2;
    }

    devservice::DevService service(*options);
    if (!service.start(&error)) {
        std::fprintf(stderr, "tarnwick-devservice: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("tarnwick-devservice listening on %s\n", qPrintable(service.baseUrl()));
    std::fflush(stdout);

    // Stop cleanly on Ctrl+C and on termination.
#ifdef _WIN32
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
#else
    // If the pipe cannot be made, the signals keep their default action and the process ends
    // without calling stop().
    if (pipe(signalPipe) == 0) {
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
        auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app,
                         [] { QCoreApplication::quit(); });
    }
#endif
    const int code = QCoreApplication::exec();
    service.stop();
    return code;
}

#include <unistd.h>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>

#include "dev_service.h"

namespace {
int signalPipe[2] = {-1, -1};
void onSignal(int) {
    const char c = 1;
    [[maybe_unused]] auto n = write(signalPipe[1], &c, 1);
}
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
    if (pipe(signalPipe) == 0) {
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
        auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app,
                         [] { QCoreApplication::quit(); });
    }
    const int code = QCoreApplication::exec();
    service.stop();
    return code;
}

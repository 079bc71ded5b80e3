/*
 * Builds the service Options from the command line and supplies the help text. Arguments are
 * checked left to right, and the first bad one ends parsing with nothing returned and a message in
 * `error`. Arguments after it are never looked at. A repeated option overwrites the earlier value,
 * and for one configuration key the last of --config and --drop-config wins.
 */
#include <QFileInfo>

#include "dev_service.h"

namespace devservice {

QString usage() {
    return QStringLiteral(
        "Usage: tarnwick-devservice [options]\n"
        "\n"
        "The local development service of the Tarnwick client: the whole service API on\n"
        "127.0.0.1 with demo data. Verification codes are printed as \"[sms] <phone> <code>\"\n"
        "and \"[mail] <address> <code>\".\n"
        "\n"
        "Options:\n"
        "  --port N                 port on 127.0.0.1 (default 8787; 0 picks a free one)\n"
        "  --token-lifetime SECS    access token lifetime (default 7200)\n"
        "  --catalog-size N         generate N catalog entries instead of the 42 demo ones\n"
        "  --large-file-mb N        add the assistant \"bench-large\" with an N MiB file\n"
        "  --latest-version TEXT    newest client version (default 1.1.0)\n"
        "  --latest-code N          newest client build number (default 2)\n"
        "  --force-update           mark the newest client as a forced update\n"
        "  --state-file PATH        keep accounts, tokens and libraries in this JSON file\n"
        "  --captcha-data-prefix    send captcha images with a \"data:image/png;base64,\" prefix\n"
        "  --config KEY=VALUE       set a system configuration value\n"
        "  --drop-config KEY        leave a system configuration key out\n"
        "  --quiet                  do not log requests\n"
        "  --demo-program FILE      serve this Windows program as every demo assistant and as\n"
        "                           the installer (the Windows build serves its own)\n"
        "  --installer FILE         offer this setup program as the newer client, with its\n"
        "                           real size and digests\n"
        "  --damage-installer       serve the installer with one byte changed (the offer keeps\n"
        "                           the real size and digests)\n"
        "  --help                   show this text\n");
}

// Help returns at once with whatever was parsed so far. "--help --port x" shows help, while
// "--port x --help" fails on the port first.
std::optional<Options> parseOptions(const QStringList& args, QString* error, bool* help) {
    Options o;
    *help = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Takes the next argument as the value and advances `i`, so the loop skips it. A value
        // that looks like an option is still taken: "--state-file --quiet" sets the state file to
        // "--quiet".
        const auto value = [&](QString* out) {
            if (i + 1 >= args.size()) {
                *error = a + QStringLiteral(" needs a value");
                return false;
            }
            *out = args[++i];
            return true;
        };
        // Rejects text that is not a whole number and numbers below `min`, naming both.
        // "--token-lifetime 0" fails with "needs a whole number of at least 1".
        const auto number = [&](qint64* out, qint64 min) {
            QString v;
            if (!value(&v)) return false;
            bool ok = false;
            const qint64 n = v.toLongLong(&ok);
            if (!ok || n < min) {
                *error =
                    a + QStringLiteral(" needs a whole number of at least ") + QString::number(min);
                return false;
            }
            *out = n;
            return true;
        };
        qint64 n = 0;
        QString v;
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            *help = true;
            return o;
        } else if (a == QLatin1String("--port")) {
            // The upper bound is checked outside `number`, so its message is set only when
            // `number` left none. "--port -1" keeps the "at least 0" message, and "--port 70000"
            // gets the range message.
            if (!number(&n, 0) || n > 65535) {
                if (error->isEmpty())
                    *error = QStringLiteral("--port needs a number from 0 to 65535");
                return std::nullopt;
            }
            o.port = int(n);
        } else if (a == QLatin1String("--token-lifetime")) {
            if (!number(&o.tokenLifetime, 1)) return std::nullopt;
        } else if (a == QLatin1String("--catalog-size")) {
            if (!number(&n, 0)) return std::nullopt;
            // 0 is accepted and differs from the default -1, which keeps the seeded demo catalog.
            o.catalogSize = int(n);
        } else if (a == QLatin1String("--large-file-mb")) {
            if (!number(&o.largeFileMb, 1)) return std::nullopt;
        } else if (a == QLatin1String("--latest-version")) {
            if (!value(&o.latestVersion)) return std::nullopt;
        } else if (a == QLatin1String("--latest-code")) {
            if (!number(&o.latestCode, 0)) return std::nullopt;
        } else if (a == QLatin1String("--force-update")) {
            o.forceUpdate = true;
        } else if (a == QLatin1String("--state-file")) {
            if (!value(&o.stateFile)) return std::nullopt;
        } else if (a == QLatin1String("--captcha-data-prefix")) {
            o.captchaDataPrefix = true;
        } else if (a == QLatin1String("--config")) {
            if (!value(&v)) return std::nullopt;
            // A missing '=' (-1) or an empty key (0) is rejected. Only the first '=' splits, so
            // "a=b=c" sets key "a" to "b=c". "a=" sets an empty value, which still keeps the key,
            // unlike --drop-config.
            const qsizetype eq = v.indexOf(QLatin1Char('='));
            if (eq <= 0) {
                *error = QStringLiteral("--config needs KEY=VALUE");
                return std::nullopt;
            }
            o.config[v.left(eq)] = v.mid(eq + 1);
        } else if (a == QLatin1String("--drop-config")) {
            if (!value(&v)) return std::nullopt;
            // An empty optional marks the key to be left out of the configuration.
            o.config[v] = std::nullopt;
        } else if (a == QLatin1String("--demo-program")) {
            if (!value(&o.demoProgram)) return std::nullopt;
            // Checked only here, once. The path must name an existing file, so a directory or a
            // missing path fails.
            if (!QFileInfo(o.demoProgram).isFile()) {
                *error = QStringLiteral("--demo-program: no such file ") + o.demoProgram;
                return std::nullopt;
            }
        } else if (a == QLatin1String("--installer")) {
            if (!value(&o.installerFile)) return std::nullopt;
            if (!QFileInfo(o.installerFile).isFile()) {
                *error = QStringLiteral("--installer: no such file ") + o.installerFile;
                return std::nullopt;
            }
        } else if (a == QLatin1String("--damage-installer")) {
            o.damageInstaller = true;
        } else if (a == QLatin1String("--quiet")) {
            o.logRequests = false;
        } else {
            *error = QStringLiteral("unknown option ") + a;
            return std::nullopt;
        }
    }
    // No arguments at all gives the defaults.
    return o;
}

}  // namespace devservice

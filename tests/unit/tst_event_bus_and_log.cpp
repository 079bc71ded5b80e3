// EventBus delivery, the error log's line forms, the log file on disk (time stamps, rotation,
// a folder or disk that takes nothing), what the diagnostics export hides, and the analytics
// hook.

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <stdexcept>

#include "analytics.h"
#include "app_logger.h"
#include "datasources/diagnostics_source.h"
#include "downloads/verification_log.h"
#include "event_bus.h"
#include "link_rules.h"
#include "log_file.h"
#include "test_support.h"

using namespace tarnwick;

namespace {
struct OtherEvent : AppEvent {};

// The client's log handler in place of the test framework's while it lives.
class ClientLogHandler {
public:
    ClientLogHandler() : _before(AppLogger::installHandler()) {}
    ~ClientLogHandler() { qInstallMessageHandler(_before); }
    ClientLogHandler(const ClientLogHandler&) = delete;
    ClientLogHandler& operator=(const ClientLogHandler&) = delete;

private:
    QtMessageHandler _before;
};

// The client's handler as the client installs it, writing its log file in `folder`.
class ClientLogFile {
public:
    explicit ClientLogFile(const QString& folder, qint64 maxBytes = 0, int keptFiles = 0)
        : _before(AppLogger::installHandler()) {
        AppLogger::openFile(folder, maxBytes, keptFiles);
    }
    ~ClientLogFile() {
        AppLogger::closeFile();
        qInstallMessageHandler(_before);
    }
    ClientLogFile(const ClientLogFile&) = delete;
    ClientLogFile& operator=(const ClientLogFile&) = delete;

private:
    QtMessageHandler _before;
};

QString readText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
}  // namespace

class TestEventBusAndLog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void emitWithoutListenersDoesNothing() {
        EventBus bus;
        test::LogRecorder log;
        bus.emit<TokenExpiredEvent>(TokenExpiredEvent(QStringLiteral("refresh_failed")));
        QCOMPARE(log.text(), QString());
    }

    void deliversInOrderByTheCallersType() {
        EventBus bus;
        QStringList calls;
        auto first = makeListener<TokenExpiredEvent>(
            [&](const TokenExpiredEvent& e) { calls << QStringLiteral("1:") + e.reason; });
        auto second = makeListener<TokenExpiredEvent>(
            [&](const TokenExpiredEvent& e) { calls << QStringLiteral("2:") + e.reason; });
        auto base =
            makeListener<AppEvent>([&](const AppEvent&) { calls << QStringLiteral("base"); });
        bus.on(first);
        bus.on(second);
        bus.on(base);

        bus.emit<TokenExpiredEvent>(TokenExpiredEvent(QStringLiteral("no_refresh_token")));
        QCOMPARE(calls, (QStringList{QStringLiteral("1:no_refresh_token"),
                                     QStringLiteral("2:no_refresh_token")}));

        // Without a type argument the event goes out as AppEvent, whatever it really is.
        calls.clear();
        bus.emit(TokenExpiredEvent(QStringLiteral("refresh_failed")));
        QCOMPARE(calls, QStringList{QStringLiteral("base")});
        bus.emit<OtherEvent>(OtherEvent{});
        QCOMPARE(calls, QStringList{QStringLiteral("base")});
    }

    void sameListenerTwiceAndOff() {
        EventBus bus;
        int count = 0;
        auto listener = makeListener<TokenExpiredEvent>([&](const TokenExpiredEvent&) { ++count; });
        auto stranger =
            makeListener<TokenExpiredEvent>([&](const TokenExpiredEvent&) { count += 100; });
        bus.on(listener);
        bus.on(listener);
        bus.emit<TokenExpiredEvent>(TokenExpiredEvent(QString()));
        QCOMPARE(count, 2);

        bus.off(stranger);  // never added: nothing changes
        QCOMPARE(bus.listenerCount<TokenExpiredEvent>(), size_t(2));
        bus.off(listener);  // removes the first occurrence only
        QCOMPARE(bus.listenerCount<TokenExpiredEvent>(), size_t(1));
        bus.emit<TokenExpiredEvent>(TokenExpiredEvent(QString()));
        QCOMPARE(count, 3);
        bus.off<OtherEvent>(makeListener<OtherEvent>([](const OtherEvent&) {}));  // no list at all
    }

    void throwingListenerIsLoggedAndOthersRun() {
        EventBus bus;
        bool secondCalled = false;
        bus.on(makeListener<TokenExpiredEvent>(
            [](const TokenExpiredEvent&) { throw std::runtime_error("boom"); }));
        bus.on(makeListener<TokenExpiredEvent>(
            [&](const TokenExpiredEvent&) { secondCalled = true; }));
        QTest::ignoreMessage(QtCriticalMsg, "EventBus 监听器错误: boom");
        bus.emit<TokenExpiredEvent>(TokenExpiredEvent(QStringLiteral("refresh_failed")));
        QVERIFY(secondCalled);
    }

    void eventTextForm() {
        QCOMPARE(TokenExpiredEvent(QStringLiteral("refresh_failed")).toString(),
                 QStringLiteral("TokenExpiredEvent(reason: refresh_failed)"));
    }

    // The client's own handler writes the lines to standard error.
    void loggerLineForms() {
        const ClientLogHandler handler;
        test::StderrCapture err;
        AppLogger::error(QStringLiteral("启动清理待删除文件异常"));
        AppLogger::error(QStringLiteral("[Token] 刷新失败: "), QStringLiteral("code 2003"));
        // The toolkit's own messages still go where they went before, not into the error lines.
        QTest::ignoreMessage(QtWarningMsg, "toolkit says");
        qWarning("toolkit says");
        QCOMPARE(err.text(), QStringLiteral("[ERROR] 启动清理待删除文件异常\n"
                                            "[ERROR] [Token] 刷新失败: \n"
                                            "  Error: code 2003\n"));
    }

    void loggerCapsLinesAndSaysItsLeadInOnce() {
        const ClientLogHandler handler;
        test::StderrCapture err;
        AppLogger::error(QStringLiteral("获取系统配置失败: 获取系统配置失败: 连接被拒绝"));
        AppLogger::error(QStringLiteral("x"), QString(50'000, QLatin1Char('m')));
        const QStringList lines = err.text().split(QLatin1Char('\n'));
        QCOMPARE(lines.at(0), QStringLiteral("[ERROR] 获取系统配置失败: 连接被拒绝"));
        QCOMPARE(lines.at(1), QStringLiteral("[ERROR] x"));
        QVERIFY(lines.at(2).startsWith(QStringLiteral("  Error: mmm")));
        QVERIFY(lines.at(2).size() < AppLogger::kMaxLineLength + 40);
        QVERIFY(lines.at(2).endsWith(QStringLiteral("…（已截断，共 50000 字符）")));
    }

    // The log file: a time stamp and the level before each message, error lines on disk at
    // once (read while the file is still open), the events in the file only, standard error as
    // before; without a file the events are off.
    void logFileLines() {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("Tarnwick/logs"));
        const QString path = QDir(folder).filePath(QStringLiteral("tarnwick.log"));
        {
            QVERIFY(!lcTarnwickEvents().isInfoEnabled());
            const ClientLogFile log(folder);
            QVERIFY(lcTarnwickEvents().isInfoEnabled());
            test::StderrCapture err;
            AppLogger::event(QStringLiteral("启动: 塔恩维克"));
            AppLogger::error(QStringLiteral("[Token] 刷新失败: "), QStringLiteral("code 2003"));
            const QString text = readText(path);
            const QString stamp = QStringLiteral(
                "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} [+-]\\d\\d:\\d\\d ");
            QVERIFY2(QRegularExpression(QStringLiteral("^") + stamp +
                                        QStringLiteral("\\[INFO\\] 启动: 塔恩维克\n") + stamp +
                                        QStringLiteral("\\[ERROR\\] \\[Token\\] 刷新失败: \n"
                                                       "  Error: code 2003\n$"))
                         .match(text)
                         .hasMatch(),
                     qPrintable(text));
            QCOMPARE(err.text(),
                     QStringLiteral("[ERROR] [Token] 刷新失败: \n  Error: code 2003\n"));
        }
        QVERIFY(!lcTarnwickEvents().isInfoEnabled());
        QVERIFY(!AppLogger::file());
    }

    // Rotation: the current file never passes its bound, at most `keptFiles` files exist, the
    // newest lines are in the current file and the oldest have gone.
    void logFileRotates() {
        QTemporaryDir dir;
        LogFile log(dir.path(), 4096, 3);
        for (int i = 0; i < 400; ++i)
            log.append(QStringLiteral("第 %1 行 ").arg(i, 3, 10, QLatin1Char('0')).toUtf8() +
                       QByteArray(40, 'x'));
        log.flush();
        const QStringList files = log.files();
        QCOMPARE(files, (QStringList{dir.filePath(QStringLiteral("tarnwick.log.2")),
                                     dir.filePath(QStringLiteral("tarnwick.log.1")),
                                     dir.filePath(QStringLiteral("tarnwick.log"))}));
        for (const QString& file : files) QVERIFY(QFileInfo(file).size() <= 4096);
        // The older ones were full when they were set aside.
        QVERIFY(QFileInfo(files[0]).size() > 4000 && QFileInfo(files[1]).size() > 4000);
        QVERIFY(readText(files.last()).contains(QStringLiteral("第 399 行")));
        QVERIFY(!readText(files.first()).contains(QStringLiteral("第 000 行")));
        QVERIFY(readText(files.first()).endsWith(QLatin1Char('\n')));
        // Lines go on in order across the files.
        const QString all = readText(files[0]) + readText(files[1]) + readText(files[2]);
        QVERIFY(all.indexOf(QStringLiteral("第 300 行")) <
                all.indexOf(QStringLiteral("第 301 行")));
    }

    // A folder that cannot be made, and (on Linux) a disk that takes nothing: the line is lost
    // for the file only, said once on standard error, and everything else goes on.
    void logFileThatCannotBeWritten_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("folder is a file") << QStringLiteral("folder");
#ifdef Q_OS_LINUX
        QTest::newRow("full disk") << QStringLiteral("full");
#endif
    }
    void logFileThatCannotBeWritten() {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        QString folder = dir.filePath(QStringLiteral("logs"));
        if (kind == QLatin1String("folder")) {
            QFile blocker(folder);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            folder += QStringLiteral("/inside");
        } else {
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(QFile::link(QStringLiteral("/dev/full"),
                                QDir(folder).filePath(QStringLiteral("tarnwick.log"))));
        }
        const ClientLogFile log(folder);
        test::StderrCapture err;
        AppLogger::event(QStringLiteral("一条事件"));
        AppLogger::error(QStringLiteral("第一条错误"));
        AppLogger::error(QStringLiteral("第二条错误"));
        QVERIFY(!AppLogger::file()->isWritable());
        const QString printed = err.text();
        QVERIFY2(printed.contains(QStringLiteral("[ERROR] 第一条错误\n")), qPrintable(printed));
        QVERIFY(printed.contains(QStringLiteral("[ERROR] 第二条错误\n")));
        QCOMPARE(printed.count(QStringLiteral("[ERROR] 日志文件无法写入: ")), 1);
        // The toolkit's messages still reach their handler.
        QTest::ignoreMessage(QtWarningMsg, "toolkit says");
        qWarning("toolkit says");
    }

    // The line of a verification: what was checked, and a mismatch with both values.
    void verificationLines() {
        DownloadChecks checks{1024, QStringLiteral("aa"), std::nullopt};
        VerificationOutcome saved;
        saved.actualSize = 1024;
        QCOMPARE(verificationLine(QStringLiteral("a.exe"), checks, saved),
                 QStringLiteral("校验通过: a.exe, 1024 字节, 大小、MD5"));
        VerificationOutcome md5;
        md5.kind = VerificationOutcome::Kind::Md5Mismatch;
        md5.expected = QStringLiteral("aa");
        md5.actual = QStringLiteral("bb");
        QCOMPARE(verificationLine(QStringLiteral("a.exe"), checks, md5),
                 QStringLiteral("校验未通过: a.exe, MD5 应为 aa, 实际 bb"));
        VerificationOutcome size;
        size.kind = VerificationOutcome::Kind::SizeMismatch;
        size.expectedSize = 1024;
        size.actualSize = 10;
        QCOMPARE(verificationLine(QStringLiteral("a.exe"), checks, size),
                 QStringLiteral("校验未通过: a.exe, 大小应为 1024 字节, 实际 10 字节"));
    }

    // The preferences as the diagnostics export them: what says nothing about the user stays,
    // everything else is hidden, a user's scope in a key too.
    void maskedPreferences_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("exported");
        const auto row = [](const char* name, const QString& line, const QString& exported) {
            QTest::newRow(name) << line << exported;
        };
        row("section", QStringLiteral("[General]"), QStringLiteral("[General]"));
        row("geometry", QStringLiteral("main_window_width=1200"),
            QStringLiteral("main_window_width=1200"));
        row("close choice", QStringLiteral("close_behavior=exit"),
            QStringLiteral("close_behavior=exit"));
        row("remember flag", QStringLiteral("cred_remember_me=true"),
            QStringLiteral("cred_remember_me=true"));
        row("device id", QStringLiteral("device_unique_id=2f1c6d1e-8b1e-4a51-9d2c-7d2b5e1f3a90"),
            QStringLiteral("device_unique_id=***（已隐藏）"));
        row("user", QStringLiteral("user=\"{\\\"phone\\\":\\\"13912345678\\\"}\""),
            QStringLiteral("user=***（已隐藏）"));
        row("user name", QStringLiteral("current_username=player01"),
            QStringLiteral("current_username=***（已隐藏）"));
        row("user scope", QStringLiteral("0123456789abcdef0123456789ABCDEF_script_paths=7=C:/x"),
            QStringLiteral("<用户>_script_paths=***（已隐藏）"));
        row("unknown key", QStringLiteral("something_new=value"),
            QStringLiteral("something_new=***（已隐藏）"));
        row("not a key", QStringLiteral("13912345678"), QStringLiteral("***"));
        row("lookalike", QStringLiteral("main_window_widthx=1"),
            QStringLiteral("main_window_widthx=***（已隐藏）"));
    }
    void maskedPreferences() {
        QFETCH(QString, line);
        QFETCH(QString, exported);
        QCOMPARE(DiagnosticsSource::maskedPreferences(line + QStringLiteral("\r\n")),
                 exported + QLatin1Char('\n'));
    }

    // Links from the server: a scheme, a host and an absolute path, or nothing; web pages open
    // at once, any other program's link after asking, and schemes that run code, read local
    // files or search the disk never.
    void linkRule_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<LinkKind>("kind");
        const auto web = LinkKind::Web, ask = LinkKind::External, refused = LinkKind::Refused,
                   invalid = LinkKind::Invalid;
        QTest::newRow("https") << QStringLiteral("https://www.example.com/legal/privacy") << web;
        QTest::newRow("http, root path") << QStringLiteral("http://example.com/") << web;
        QTest::newRow("upper-case scheme") << QStringLiteral("HTTPS://example.com/a") << web;
        QTest::newRow("chat program")
            << QStringLiteral("chatapp://message/?uin=10001&Site=kefu&Menu=yes") << ask;
        QTest::newRow("other scheme") << QStringLiteral("ftp://example.com/x") << ask;
        QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << refused;
        QTest::newRow("file with a host") << QStringLiteral("file://server/share/x.exe") << refused;
        QTest::newRow("javascript") << QStringLiteral("javascript:/alert(1)") << refused;
        QTest::newRow("data") << QStringLiteral("data:/text/html,<b>x</b>") << refused;
        QTest::newRow("vbscript") << QStringLiteral("VBScript://x/msgbox") << refused;
        QTest::newRow("ms-msdt") << QStringLiteral("ms-msdt://id/PCWDiagnostic") << refused;
        QTest::newRow("search-ms")
            << QStringLiteral("search-ms://query/?crumb=location:x") << refused;
        QTest::newRow("ms-officecmd") << QStringLiteral("ms-officecmd://x/%7B%7D") << refused;
        QTest::newRow("ms-appinstaller")
            << QStringLiteral("ms-appinstaller://h/?source=https://e/x.msix") << refused;
        QTest::newRow("relative") << QStringLiteral("/legal/privacy") << invalid;
        QTest::newRow("no path") << QStringLiteral("https://example.com") << invalid;
        QTest::newRow("chat program without host") << QStringLiteral("chatapp:/message") << invalid;
        QTest::newRow("not a URL") << QStringLiteral("https://exa mple.com/") << invalid;
        QTest::newRow("empty") << QString() << invalid;
    }
    void linkRule() {
        QFETCH(QString, text);
        QFETCH(LinkKind, kind);
        const ServiceLink link = classifyServiceLink(text);
        QCOMPARE(link.kind, kind);
        const bool openable = kind == LinkKind::Web || kind == LinkKind::External;
        QCOMPARE(link.url.isEmpty(), !openable);
    }

    void analyticsComposesAndSendsNothing() {
        QCOMPARE(Analytics::compose(QStringLiteral("script_start_click"), {}),
                 QStringLiteral("[Analytics] script_start_click"));
        QCOMPARE(Analytics::compose(QStringLiteral("script_start_fail"),
                                    {{QStringLiteral("script_id"), 42},
                                     {QStringLiteral("error_code"), 2001},
                                     {QStringLiteral("reason"), QStringLiteral("not_logged_in")}}),
                 QStringLiteral("[Analytics] script_start_fail {script_id: 42, error_code: 2001, "
                                "reason: not_logged_in}"));
        test::LogRecorder log;
        Analytics::track(QStringLiteral("script_start_click"), {{QStringLiteral("script_id"), 1}});
        QCOMPARE(log.text(), QString());
        // A developer's switch shows the lines as debug messages of their category.
        QLoggingCategory::setFilterRules(QStringLiteral("tarnwick.analytics.debug=true"));
        Analytics::track(QStringLiteral("script_start_click"), {{QStringLiteral("script_id"), 1}});
        QLoggingCategory::setFilterRules(QString());
        QCOMPARE(
            log.text(),
            QStringLiteral("tarnwick.analytics: [Analytics] script_start_click {script_id: 1}\n"));
    }
};

QTEST_GUILESS_MAIN(TestEventBusAndLog)
#include "tst_event_bus_and_log.moc"

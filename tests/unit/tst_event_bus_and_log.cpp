// EventBus delivery, the error log's line forms and the analytics hook.

#include <QLoggingCategory>
#include <QTest>
#include <stdexcept>

#include "analytics.h"
#include "app_logger.h"
#include "event_bus.h"
#include "link_rules.h"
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
            << QStringLiteral("tencent://message/?uin=10001&Site=kefu&Menu=yes") << ask;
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
        QTest::newRow("chat program without host") << QStringLiteral("tencent:/message") << invalid;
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

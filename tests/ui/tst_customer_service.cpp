// The customer-service dialog against the local service's configuration.

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "config/system_config_notifier.h"
#include "control_parts.h"
#include "controls/clamped_text_label.h"
#include "controls/toast_helper.h"
#include "dialogs/confirm_dialog.h"
#include "dialogs/customer_service_dialog.h"
#include "dialogs/external_link_dialog.h"
#include "infrastructure_providers.h"
#include "platform/url_opener.h"
#include "service_fixture.h"
#include "ui_find.h"

using namespace tarnwick;

namespace {
// Records every URL the dialog asks to open and returns `succeed`, so tests can see what would
// have been opened and can simulate a failed open without launching anything.
class FakeOpener final : public UrlOpener {
public:
    bool open(const QUrl& url) override {
        opened << url;
        return succeed;
    }
    QList<QUrl> opened;
    bool succeed = true;
};

// Each test gets a fresh local service; its API client replaces the container's apiClientProvider,
// so the configuration providers read from that service. Members are destroyed in reverse order,
// so the window and the dialogs parented to it go before the container and the service.
struct Setup {
    explicit Setup(devservice::Options options = test::ServiceFixture::quietOptions())
        : f(std::move(options)) {
        container.overrideWithValue(apiClientProvider, f.api);
        window.resize(800, 600);
        window.show();
    }
    test::ServiceFixture f;
    ProviderContainer container;
    QWidget window;
    std::shared_ptr<FakeOpener> opener = std::make_shared<FakeOpener>();
};

// The labels of the buttons the dialog shows now; those it replaced are hidden until they go.
QStringList buttonLabels(const CustomerServiceDialog* dialog) {
    QStringList labels;
    // isVisibleTo(dialog) judges visibility relative to the dialog, so it also works on a dialog
    // that was never opened, as in links().
    for (const QPushButton* b : test::findAll<QPushButton>(dialog))
        if (b->isVisibleTo(dialog)) labels << b->text();
    return labels;
}
}  // namespace

class TestCustomerService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void spinnerUntilTheConfigurationArrives() {
        Setup s;
        devservice::ScriptedAnswer slow;
        // The 300 ms delay on the configuration endpoint lets the dialog open and show its spinner
        // before any configuration arrives.
        slow.delayMs = 300;
        slow.body =
            R"({"code":0,"data":{"configs":[{"config_key":"system.customer_service.description","config_value":"在线时间 9:00-22:00"},
                                                 {"config_key":"system.customer_service.url","config_value":"https://support.example/chat"}]}})";
        s.f.service->script(QStringLiteral("GET"), QStringLiteral("/api/v1/client/system-config"),
                            slow);
        auto* dialog = new CustomerServiceDialog(s.container, s.opener, &s.window);
        dialog->open();
        QVERIFY(dialog->isWaiting());
        // While it is waiting, the dialog offers no close button.
        QVERIFY(!buttonLabels(dialog).contains(QStringLiteral("关闭")));
        QTRY_VERIFY(!dialog->isWaiting());  // the same dialog switches over
        QCOMPARE(dialog->bodyText(), QStringLiteral("在线时间 9:00-22:00"));
        // QTRY because the buttons are replaced after the wait ends, and buttonLabels skips the
        // hidden ones.
        QTRY_COMPARE(buttonLabels(dialog),
                     (QStringList{QStringLiteral("关闭"), QStringLiteral("联系客服")}));
        // The contact button opens the configured URL through the fake opener.
        test::find<QPushButton>(dialog, QStringLiteral("联系客服"))->click();
        QCOMPARE(s.opener->opened,
                 QList<QUrl>{QUrl(QStringLiteral("https://support.example/chat"))});
    }

    // An empty URL shows no contact button; a URL with no path shows the button but is not opened;
    // the same host with "/" as its path is opened.
    void links_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("button");
        QTest::addColumn<bool>("opened");
        QTest::newRow("empty url: only 关闭") << QString() << false << false;
        QTest::newRow("no path: not opened")
            << QStringLiteral("https://support.example") << true << false;
        QTest::newRow("with path") << QStringLiteral("https://support.example/") << true << true;
    }
    void links() {
        QFETCH(QString, url);
        QFETCH(bool, button);
        QFETCH(bool, opened);
        devservice::Options o = test::ServiceFixture::quietOptions();
        o.config[QStringLiteral("system.customer_service.url")] = url;
        Setup s(o);
        // Waiting for the configuration first means the dialog is built with the values already
        // there.
        auto config = s.container.read(systemConfigProvider);
        QTRY_VERIFY(!config->state().isEmpty());
        auto* dialog = new CustomerServiceDialog(s.container, s.opener, &s.window);
        QCOMPARE(buttonLabels(dialog).contains(QStringLiteral("联系在线客服")), button);
        QVERIFY(buttonLabels(dialog).contains(QStringLiteral("关闭")));
        // Without a link there is no button to press.
        if (button) test::find<QPushButton>(dialog, QStringLiteral("联系在线客服"))->click();
        QCOMPARE(s.opener->opened.size(), opened ? 1 : 0);
        // A link refused before the opener is asked says so instead of closing without a word.
        if (button && !opened) {
            QVERIFY(ToastHelper::current());
            QCOMPARE(ToastHelper::current()->text(), QStringLiteral("客服链接无效，无法打开"));
        }
    }

    // A label of thousands of characters is elided to a button's width; the dialog keeps its
    // width and the whole label is in the tooltip. The service's bidirectional controls go.
    void longLabelAndTextStayInTheDialog() {
        devservice::Options o = test::ServiceFixture::quietOptions();
        // 6000 copies of one character make a label far wider than any button.
        const QString label = QString(6000, QChar(0x5BA2));
        o.config[QStringLiteral("system.customer_service.button_name")] = label;
        // The description is wrapped in two bidirectional control characters, which must not reach
        // the shown text.
        o.config[QStringLiteral("system.customer_service.description")] =
            QString::fromUtf16(u"\u202E在线时间\u2066 9:00");
        Setup s(o);
        QTRY_VERIFY(!s.container.read(systemConfigProvider)->state().isEmpty());
        auto* dialog = new CustomerServiceDialog(s.container, s.opener, &s.window);
        dialog->open();
        QPushButton* contact = nullptr;
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->text().startsWith(QChar(0x5BA2))) contact = b;
        QVERIFY(contact);
        QVERIFY(contact->text().endsWith(QStringLiteral("…")));
        QVERIFY(contact->text().size() < 100);
        // The tooltip keeps the label's full text, checked here on its first 100 characters.
        QVERIFY(contact->toolTip().startsWith(label.left(100)));
        QVERIFY(contact->accessibleName().isEmpty() ||
                contact->accessibleName() == contact->text());
        // The card stays within the 800 px window despite the long label.
        QVERIFY(dialog->card()->width() <= s.window.width());
        const QStringList texts = [dialog] {
            QStringList all;
            for (QLabel* l : dialog->findChildren<QLabel*>()) all << l->text();
            return all;
        }();
        QVERIFY(texts.contains(QStringLiteral("在线时间 9:00")));
    }

    // The contact link by its kind, through the dialog: a web page opens at once; a chat
    // program's (or any other program's) link asks first in the dialog frame and opens only on
    // "打开"; schemes that run code or search the disk, and links without a host or path, never.
    void contactLinkKinds_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("asks");
        QTest::addColumn<bool>("agree");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https: at once")
            << QStringLiteral("https://support.example/chat") << false << false << true;
        QTest::newRow("chat program, 打开")
            << QStringLiteral("chatapp://message/?uin=10001&Site=kefu") << true << true << true;
        QTest::newRow("chat program, 取消")
            << QStringLiteral("chatapp://message/?uin=10001&Site=kefu") << true << false << false;
        QTest::newRow("file: never")
            << QStringLiteral("file:///C:/Windows/System32/calc.exe") << false << false << false;
        QTest::newRow("ms-msdt: never")
            << QStringLiteral("ms-msdt://id/PCWDiagnostic") << false << false << false;
        QTest::newRow("search-ms: never")
            << QStringLiteral("search-ms://query/?crumb=location:%5C%5Chost%5Cshare") << false
            << false << false;
        QTest::newRow("no host: never")
            << QStringLiteral("chatapp:/message") << false << false << false;
    }
    void contactLinkKinds() {
        QFETCH(QString, url);
        QFETCH(bool, asks);
        QFETCH(bool, agree);
        QFETCH(bool, opened);
        devservice::Options o = test::ServiceFixture::quietOptions();
        o.config[QStringLiteral("system.customer_service.url")] = url;
        Setup s(o);
        QTRY_VERIFY(!s.container.read(systemConfigProvider)->state().isEmpty());
        auto* dialog = new CustomerServiceDialog(s.container, s.opener, &s.window);
        dialog->open();
        QPushButton* contact = nullptr;
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->text() != QStringLiteral("关闭")) contact = b;
        QVERIFY(contact);
        QTest::mouseClick(contact, Qt::LeftButton);
        // The dialog closes after the click in every row, whether a question follows or not.
        QTRY_VERIFY(!dialog->isOpen());
        ConfirmDialog* ask = nullptr;
        // 50 ms gives a confirmation time to appear; rows without one should find none open
        // afterwards.
        QTest::qWait(50);
        for (ConfirmDialog* d : s.window.findChildren<ConfirmDialog*>())
            if (d->isOpen()) ask = d;
        QCOMPARE(ask != nullptr, asks);
        if (ask) {
            QCOMPARE(test::dialogTitleOf(ask)->text(), QStringLiteral("打开外部程序"));
            QVERIFY(ask->findChild<QLabel*>(QStringLiteral("dialogBody")));
            QCOMPARE(ask->findChild<QLabel*>(QStringLiteral("dialogBody"))->text(),
                     QStringLiteral("即将打开外部程序："));
            // The detail shows the whole URL, fully encoded.
            QCOMPARE(test::find<ClampedTextLabel>(ask, QStringLiteral("confirmDetail"))->fullText(),
                     QUrl(url).toString(QUrl::FullyEncoded));
            QPushButton* open = test::find<QPushButton>(ask, QStringLiteral("打开"));
            QPushButton* cancel = test::find<QPushButton>(ask, QStringLiteral("取消"));
            QCOMPARE(open->text(), QStringLiteral("打开"));
            QCOMPARE(cancel->text(), QStringLiteral("取消"));
            QVERIFY(s.opener->opened.isEmpty());  // nothing before the answer
            QTest::mouseClick(agree ? open : cancel, Qt::LeftButton);
            QTRY_VERIFY(!ask->isOpen());
        }
        // QTRY because the open can follow the confirmation closing; when it happens, the opener
        // gets the configured URL unchanged.
        QTRY_COMPARE(s.opener->opened.size(), opened ? 1 : 0);
        if (opened) QCOMPARE(s.opener->opened.first(), QUrl(url));
    }

    void openFailureShowsAToast() {
        Setup s;
        // With the opener reporting failure, the click must end in a toast and not close silently.
        s.opener->succeed = false;
        QTRY_VERIFY(!s.container.read(systemConfigProvider)->state().isEmpty());
        auto* dialog = new CustomerServiceDialog(s.container, s.opener, &s.window);
        // The dialog is never opened; find() still reaches its buttons, and click() works on a
        // button that is not visible.
        test::find<QPushButton>(dialog, QStringLiteral("联系在线客服"))->click();
        QVERIFY(ToastHelper::current());
        QCOMPARE(ToastHelper::current()->text(), QStringLiteral("无法打开客服链接"));
    }
};

QTEST_MAIN(TestCustomerService)
#include "tst_customer_service.moc"

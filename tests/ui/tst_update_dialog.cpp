// The update dialog against the local service: found at start-up, downloaded with progress,
// verified and installed without a further press, the client ending; a damaged installer and
// the retry; cancelling; skipping; a forced update that cannot be closed.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <algorithm>

#include "app_constants.h"
#include "client_fixture.h"
#include "control_parts.h"
#include "controls/toast_helper.h"
#include "detached_task.h"
#include "dialogs/update_dialog.h"
#include "dialogs/version_dialog.h"
#include "infrastructure_providers.h"
#include "platform/window_manager.h"
#include "preference_keys.h"
#include "root/my_app.h"
#include "shell/window_state_listener.h"
#include "theme/app_theme.h"
#include "update/update_notifier.h"
#include "update_parts.h"

using namespace tarnwick;

namespace {

devservice::Options newer(bool forced = false) {
    devservice::Options o = test::ClientFixture::defaultOptions();
    o.latestVersion = QStringLiteral("1.1.0");
    o.latestCode = 2;
    o.forceUpdate = forced;
    return o;
}

// The login window of a client whose start-up check found the service's newer version.
struct Found {
    explicit Found(bool forced = false) : c(newer(forced)) {
        app = c.startWindow();
        app->resize(1000, 700);
        app->show();
    }
    // The open update dialog, once the start-up check has opened it.
    UpdateDialog* dialog() const {
        for (UpdateDialog* d : app->findChildren<UpdateDialog*>())
            if (d->isOpen()) return d;
        return nullptr;
    }
    std::shared_ptr<UpdateNotifier> notifier() { return c.container.read(updateNotifierProvider); }
    // The installer's path on the service, from the answer of the check.
    QString installerPath() { return QUrl(*notifier()->state().updateInfo->downloadUrl).path(); }
    QStringList installersOnDisk() const {
        return QDir(c.dir.path())
            .entryList({QStringLiteral("*.exe"), QStringLiteral("*.part"),
                        QStringLiteral("*setup*"), QStringLiteral("*.tmp")},
                       QDir::Files);
    }
    QByteArray installerBytes() const { return c.f.service->installerBytes(); }

    test::ClientFixture c;
    std::unique_ptr<MyApp> app;
};

devservice::ScriptedAnswer served(QByteArray body, int trickleMs = 0) {
    devservice::ScriptedAnswer a;
    a.body = std::move(body);
    a.contentType = "application/octet-stream";
    a.trickleMs = trickleMs;
    // About two hundred pieces, whatever the installer's size (a few hundred bytes on Linux, a
    // real program on Windows).
    a.trickleBytes = int(std::max<qsizetype>(1, a.body.size() / 200));
    return a;
}
}  // namespace

class TestUpdateDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        AppConstants::initialize(QStringLiteral("1.0.0"), QStringLiteral("1"));
        qApp->setStyleSheet(AppTheme::lightTheme());
    }

    // Found, downloaded with progress, verified, the installer started, the client ending.
    void updateNowInstallsAndEnds() {
        Found s;
        UpdateDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = s.dialog()));
        QCOMPARE(test::dialogTitleOf(dialog)->text(), QStringLiteral("发现新版本 1.1.0"));
        QVERIFY(test::dialogCloseOf(dialog));
        QVERIFY(test::update::skipButton(dialog)->isVisible());
        const QString info = test::update::infoLine(dialog);
        QVERIFY2(info.contains(QStringLiteral("文件大小：")), qPrintable(info));
        QVERIFY(info.contains(QStringLiteral("  |  发布日期：2026-12-01  |  ")));
        QVERIFY(info.endsWith(QStringLiteral("当前版本：") + AppConstants::displayVersion()));
        QCOMPARE(test::update::primaryButton(dialog)->text(), QStringLiteral("立即更新"));

        // Slowly served, so the progress shows on the way.
        s.c.f.service->script(QStringLiteral("GET"), s.installerPath(),
                              served(s.installerBytes(), 15));
        QTest::mouseClick(test::update::primaryButton(dialog), Qt::LeftButton);
        QTRY_VERIFY(test::update::progressText(dialog).startsWith(QStringLiteral("已下载 ")));
        const QString progress = test::update::progressText(dialog);
        QVERIFY2(QRegularExpression(QStringLiteral("^已下载 \\d{1,3}\\.\\d%$"))
                     .match(progress)
                     .hasMatch(),
                 qPrintable(progress));
        QCOMPARE(test::update::primaryButton(dialog)->text(), QStringLiteral("取消下载"));
        QVERIFY(!test::update::skipButton(dialog)->isVisible());
        // Esc and a press outside do nothing while it downloads.
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(dialog->isOpen());

        // Verified, then the installer starts by itself; the spinner meanwhile.
        QTRY_VERIFY(test::update::isInstallingShown(dialog));
        QCOMPARE(test::update::primaryButton(dialog)->text(), QStringLiteral("正在安装..."));
        QVERIFY(!test::update::primaryButton(dialog)->isEnabled());
        QVERIFY(!test::update::skipButton(dialog)->isVisible());
        QVERIFY(test::update::progressText(dialog).isEmpty());
        QTRY_COMPARE(s.c.processes->exitCode, std::optional<int>(0));
        QCOMPARE(s.c.processes->started.size(), 1);
        const auto [program, arguments] = s.c.processes->started.first();
        QCOMPARE(arguments,
                 (QStringList{QStringLiteral("/VERYSILENT"), QStringLiteral("/NORESTART"),
                              QStringLiteral("/CLOSEAPPLICATIONS"),
                              QStringLiteral("/RESTARTAPPLICATIONS")}));
        QFile installer(program);
        QVERIFY(installer.open(QIODevice::ReadOnly));
        QCOMPARE(installer.readAll(), s.installerBytes());

        // The stand-in installer, run as the client handed it over, writes its line.
        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        test::setTemporaryFolder(env, s.c.dir.path());
        run.setProcessEnvironment(env);
        run.start(program, arguments);
        QVERIFY(run.waitForFinished(test::kClientWaitMs));
        QCOMPARE(run.exitCode(), 0);
        QFile log(s.c.dir.filePath(QStringLiteral("tarnwick-demo-installer.log")));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.readAll().contains(
            "installer /VERYSILENT /NORESTART /CLOSEAPPLICATIONS /RESTARTAPPLICATIONS"));
    }

    // Damaged bytes: the failure text, "重试", nothing left on disk; the retry gets it right.
    void damagedInstallerAndRetry() {
        Found s;
        UpdateDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = s.dialog()));
        QByteArray damaged = s.installerBytes();
        damaged[damaged.size() / 2] = damaged[damaged.size() / 2] ^ 0x20;
        s.c.f.service->script(QStringLiteral("GET"), s.installerPath(), served(damaged));
        QTest::mouseClick(test::update::primaryButton(dialog), Qt::LeftButton);
        QTRY_COMPARE(test::update::errorShown(dialog), QStringLiteral("文件校验失败，请重试"));
        QCOMPARE(test::update::primaryButton(dialog)->text(), QStringLiteral("重试"));
        QVERIFY(test::update::skipButton(dialog)->isVisible());
        QVERIFY2(s.installersOnDisk().isEmpty(), qPrintable(s.installersOnDisk().join(u',')));
        QVERIFY(s.c.processes->started.isEmpty());
        QVERIFY(!s.c.processes->exitCode);

        QTest::mouseClick(test::update::primaryButton(dialog), Qt::LeftButton);
        QTRY_COMPARE(s.c.processes->exitCode, std::optional<int>(0));
        QCOMPARE(s.c.processes->started.size(), 1);
    }

    // The offer opens with the focus on "立即更新": Enter takes the update and never skips it.
    void enterTakesTheUpdate() {
        Found s;
        UpdateDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = s.dialog()));
        QCOMPARE(QApplication::focusWidget(), test::update::primaryButton(dialog));
        s.c.f.service->script(QStringLiteral("GET"), s.installerPath(),
                              served(s.installerBytes(), 5));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(s.notifier()->state().phase != UpdatePhase::idle);
        QVERIFY(s.c.container.read(preferencesProvider)
                    ->getString(QStringLiteral("skipped_version"))
                    .value_or(QString())
                    .isEmpty());
    }

    // Closed while its download runs, the offer is asked for again once the download has been
    // verified: the new dialog starts the installer, with nothing more to press.
    void reopenedOnAFinishedDownloadInstalls() {
        Found s;
        UpdateDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = s.dialog()));
        s.c.f.service->script(QStringLiteral("GET"), s.installerPath(),
                              served(s.installerBytes(), 5));
        QTest::mouseClick(test::update::primaryButton(dialog), Qt::LeftButton);
        QTRY_COMPARE(s.notifier()->state().phase, UpdatePhase::downloading);
        QTest::mouseClick(test::dialogCloseOf(dialog), Qt::LeftButton);
        QTRY_VERIFY(!s.dialog());
        QTRY_COMPARE(s.notifier()->state().phase, UpdatePhase::downloaded);
        // Nobody saw it finish: nothing is installed behind the user's back.
        QTest::qWait(100);
        QVERIFY(s.c.processes->started.isEmpty());

        // 设置 → 版本信息 → 检查更新.
        startDetached(showVersionDialog(s.app.get(), s.c.container),
                      QStringLiteral("版本信息出错"));
        VersionDialog* version = nullptr;
        QTRY_VERIFY((version = s.app->findChild<VersionDialog*>()));
        QTest::mouseClick(test::update::checkButton(version), Qt::LeftButton);
        QTRY_VERIFY((dialog = s.dialog()));
        QTRY_COMPARE(s.c.processes->exitCode, std::optional<int>(0));
        QCOMPARE(s.c.processes->started.size(), 1);
        QFile installer(s.c.processes->started.first().first);
        QVERIFY(installer.open(QIODevice::ReadOnly));
        QCOMPARE(installer.readAll(), s.installerBytes());
    }

    // A chunked answer carries no length: the announced size stands in, so the progress moves
    // during the download, and never passes 100 %.
    void progressWithoutLength() {
        Found s;
        UpdateDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = s.dialog()));
        devservice::ScriptedAnswer chunked = served(s.installerBytes(), 10);
        chunked.chunked = true;
        s.c.f.service->script(QStringLiteral("GET"), s.installerPath(), chunked);
        QStringList shown;
        connect(s.notifier().get(), &UpdateNotifier::stateChanged, dialog,
                [&] { shown << test::update::progressText(dialog); });
        QTest::mouseClick(test::update::primaryButton(dialog), Qt::LeftButton);
        // Verified: the open dialog goes on to start the installer at once.
        QTRY_VERIFY(s.notifier()->state().downloadedFilePath.has_value());
        shown.removeAll(QString());
        QVERIFY2(!shown.isEmpty(), "no progress shown");
        double last = 0;
        bool moved = false;
        for (const QString& text : std::as_const(shown)) {
            const auto m =
                QRegularExpression(QStringLiteral("^已下载 (\\d{1,3}\\.\\d)%$")).match(text);
            QVERIFY2(m.hasMatch(), qPrintable(text));
            const double percent = m.captured(1).toDouble();
            QVERIFY2(percent >= last && percent <= 100.0, qPrintable(shown.join(u',')));
            moved = moved || (percent > 0 && percent < 100);
            last = percent;
        }
        QVERIFY2(moved, qPrintable(shown.join(u',')));
    }

    // A cut connection that cannot be recovered, then cancelling a slow download: no installer
    // stays, the offer stays.
    void cutAndCancelledDownloads() {
        Found s;
        UpdateDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = s.dialog()));
        devservice::ScriptedAnswer cut = served(s.installerBytes());
        cut.dropAfterBytes = 10;
        s.c.f.service->script(QStringLiteral("GET"), s.installerPath(), cut);
        // The cut is tried again after a pause; by then the installer is gone.
        s.c.f.service->script(QStringLiteral("GET"), s.installerPath(),
                              test::answer(404, "not found"));
        QTest::mouseClick(test::update::primaryButton(dialog), Qt::LeftButton);
        QTRY_COMPARE(test::update::errorShown(dialog), QStringLiteral("下载失败: HTTP 404"));
        QCOMPARE(test::update::primaryButton(dialog)->text(), QStringLiteral("重试"));
        QVERIFY(s.installersOnDisk().isEmpty());

        // Served a byte every 100 ms: cancelled long before the end.
        s.c.f.service->script(QStringLiteral("GET"), s.installerPath(),
                              served(s.installerBytes(), 100));
        QTest::mouseClick(test::update::primaryButton(dialog), Qt::LeftButton);
        QTRY_COMPARE(test::update::primaryButton(dialog)->text(), QStringLiteral("取消下载"));
        QTest::qWait(300);
        QTest::mouseClick(test::update::primaryButton(dialog), Qt::LeftButton);
        QCOMPARE(s.notifier()->state().phase, UpdatePhase::idle);
        QVERIFY(test::update::progressText(dialog).isEmpty());
        QVERIFY(test::update::skipButton(dialog)->isVisible());
        QTRY_COMPARE(test::update::errorShown(dialog), QStringLiteral("下载已取消"));
        QCOMPARE(test::update::primaryButton(dialog)->text(), QStringLiteral("重试"));
        QTest::qWait(500);
        QCOMPARE(s.notifier()->state().phase, UpdatePhase::idle);
        QVERIFY(test::update::primaryButton(dialog)->isEnabled());
        QVERIFY(s.installersOnDisk().isEmpty());
        QVERIFY(s.c.processes->started.isEmpty());
    }

    void skipThisVersion() {
        Found s;
        UpdateDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = s.dialog()));
        QTest::mouseClick(test::update::skipButton(dialog), Qt::LeftButton);
        QTRY_VERIFY(!s.dialog());
        QCOMPARE(PreferenceKeys::skippedVersion.stored(*s.c.preferences),
                 std::optional<QString>(QStringLiteral("1.1.0")));
        // The next start does not offer it again; asking by hand still finds it.
        s.app.reset();
        const auto againWindow = s.c.startWindow();
        MyApp& again = *againWindow;
        QSignalSpy checked(&again, &MyApp::updateCheckFinished);
        again.show();
        QVERIFY(checked.wait(test::kClientWaitMs));
        QTest::qWait(50);
        QVERIFY(!again.findChild<UpdateDialog*>());
        startDetached(showVersionDialog(&again, s.c.container), QStringLiteral("版本信息出错"));
        VersionDialog* version = nullptr;
        QTRY_VERIFY((version = again.findChild<VersionDialog*>()));
        QTest::mouseClick(test::update::checkButton(version), Qt::LeftButton);
        QTRY_VERIFY(again.findChild<UpdateDialog*>() && again.findChild<UpdateDialog*>()->isOpen());
    }

    // A forced update: no cross, no skipping, Esc, a press outside and the window's own close
    // request all refused.
    void forcedCannotBeClosed() {
        Found s(true);
        UpdateDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = s.dialog()));
        QCOMPARE(test::dialogTitleOf(dialog)->text(), QStringLiteral("需要更新"));
        QVERIFY(!test::hasDialogClose(dialog));
        QVERIFY(!test::update::skipButton(dialog)->isVisible());
        QCOMPARE(test::update::primaryButton(dialog)->text(), QStringLiteral("立即更新"));
        s.c.window->show();
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
        WindowStateListener::instance().onWindowEvent(static_cast<int>(WindowEvent::Close));
        QTest::qWait(100);
        QVERIFY(dialog->isOpen());
        QVERIFY(s.c.window->visible);
        QVERIFY(!s.c.processes->exitCode);
        // Its only way is forward.
        QTest::mouseClick(test::update::primaryButton(dialog), Qt::LeftButton);
        QTRY_COMPARE(s.c.processes->exitCode, std::optional<int>(0));
    }

    // The installer could not be started: the error shows with "重试", which starts the verified
    // installer again, or downloads it again when the file went meanwhile. A forced update can
    // so still be completed.
    void failedInstallOffersRetry_data() {
        QTest::addColumn<bool>("forced");
        QTest::addColumn<bool>("fileGone");
        QTest::newRow("optional") << false << false;
        QTest::newRow("forced") << true << false;
        QTest::newRow("forced, installer gone") << true << true;
    }
    void failedInstallOffersRetry() {
        QFETCH(bool, forced);
        QFETCH(bool, fileGone);
        Found s(forced);
        UpdateDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = s.dialog()));
        s.c.processes->failWith = QStringLiteral("拒绝访问");
        QTest::mouseClick(test::update::primaryButton(dialog), Qt::LeftButton);
        QTRY_VERIFY(
            test::update::errorShown(dialog).startsWith(QStringLiteral("启动安装程序失败")));
        QCOMPARE(test::update::primaryButton(dialog)->text(), QStringLiteral("重试"));
        QVERIFY(test::update::primaryButton(dialog)->isEnabled());
        // The verified installer is still at hand: it is not skipped, and nothing spins.
        QVERIFY(!test::update::skipButton(dialog)->isVisible());
        QVERIFY(!test::update::isInstallingShown(dialog));
        QVERIFY(dialog->isOpen());
        QVERIFY(!s.c.processes->exitCode);
        const QString path = *s.notifier()->state().downloadedFilePath;
        if (fileGone) QVERIFY(QFile::remove(path));
        const qsizetype fetched =
            s.c.f.service->requestsTo(QStringLiteral("GET"), s.installerPath()).size();

        s.c.processes->failWith.reset();
        QTest::mouseClick(test::update::primaryButton(dialog), Qt::LeftButton);
        QTRY_COMPARE(s.c.processes->exitCode, std::optional<int>(0));
        QCOMPARE(s.c.processes->started.size(), 1);
        QCOMPARE(s.c.processes->started.first().first, path);
        QCOMPARE(s.c.f.service->requestsTo(QStringLiteral("GET"), s.installerPath()).size(),
                 fetched + (fileGone ? 1 : 0));
    }

    // An offer without MD5 and SHA-256: nothing is downloaded and nothing run.
    void offerWithoutDigestIsRefused() {
        test::ClientFixture c(newer());
        const QString url = c.f.service->baseUrl() + QStringLiteral("/files/client/unchecked.exe");
        devservice::ScriptedAnswer offer;
        offer.body =
            QStringLiteral(R"({"code":0,"data":{"has_update":true,"latest_version":"9.0.0",)"
                           R"("latest_version_code":99,"download_url":"%1","file_size":5}})")
                .arg(url)
                .toUtf8();
        c.f.service->script(QStringLiteral("GET"), QStringLiteral("/api/v1/client/check-update"),
                            offer);
        const auto window = c.startWindow();
        MyApp& app = *window;
        app.resize(1000, 700);
        app.show();
        UpdateDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = app.findChild<UpdateDialog*>()) && dialog->isOpen());
        QTest::mouseClick(test::update::primaryButton(dialog), Qt::LeftButton);
        QTRY_VERIFY(test::update::errorShown(dialog).contains(QStringLiteral("校验值")));
        QCOMPARE(test::update::primaryButton(dialog)->text(), QStringLiteral("重试"));
        QVERIFY(
            c.f.service
                ->requestsTo(QStringLiteral("GET"), QStringLiteral("/files/client/unchecked.exe"))
                .isEmpty());
        QVERIFY(c.processes->started.isEmpty());
        QVERIFY(!c.processes->exitCode);
    }

    // "检查更新" by hand against a check that fails says that it failed, and why; it never says
    // that the client is up to date.
    void failedCheckIsReported_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("reset");
        QTest::addColumn<QString>("reason");
        QTest::newRow("HTTP 500 page")
            << 500 << QByteArray("<html>oops</html>") << false << QStringLiteral("服务器响应异常");
        QTest::newRow("error code") << 200 << QByteArray(R"({"code":9003,"message":"服务维护中"})")
                                    << false << QStringLiteral("服务维护中 (9003)");
        // Cut after the headers (a reset before them is retried by the network stack).
        QTest::newRow("connection cut")
            << 200 << QByteArray(R"({"code":0,"data":{"pad":")") + QByteArray(4000, 'x') + "\"}}"
            << true << QStringLiteral("网络");
    }
    void failedCheckIsReported() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, reset);
        QFETCH(QString, reason);
        test::ClientFixture c;
        const auto window = c.startWindow();
        MyApp& app = *window;
        QSignalSpy checked(&app, &MyApp::updateCheckFinished);
        app.resize(1000, 700);
        app.show();
        QVERIFY(checked.wait(test::kClientWaitMs));
        devservice::ScriptedAnswer fault;
        fault.status = status;
        fault.body = body;
        fault.contentType = body.startsWith('<') ? "text/html" : "application/json";
        if (reset) fault.dropAfterBytes = 20;
        c.f.service->script(QStringLiteral("GET"), QStringLiteral("/api/v1/client/check-update"),
                            fault);
        startDetached(showVersionDialog(&app, c.container), QStringLiteral("版本信息出错"));
        VersionDialog* version = nullptr;
        QTRY_VERIFY((version = app.findChild<VersionDialog*>()) && version->isOpen());
        QTest::mouseClick(test::update::checkButton(version), Qt::LeftButton);
        QTRY_VERIFY(ToastHelper::current() && !ToastHelper::current()->text().isEmpty());
        const QString toast = ToastHelper::current()->text();
        QVERIFY2(toast.startsWith(QStringLiteral("检查更新失败：")), qPrintable(toast));
        QVERIFY2(toast.contains(reason), qPrintable(toast));
        QVERIFY(!app.findChild<UpdateDialog*>());
    }

    // What the dialog shows of a response, without the service.
    void responseShown_data() {
        QTest::addColumn<std::optional<QString>>("date");
        QTest::addColumn<std::optional<qint64>>("size");
        QTest::addColumn<QString>("info");
        using D = std::optional<QString>;
        using S = std::optional<qint64>;
        QTest::newRow("nothing but the version") << D() << S() << QStringLiteral("当前版本：");
        QTest::newRow("date-time") << D(QStringLiteral("2024-03-05T10:00:00Z")) << S()
                                   << QStringLiteral("发布日期：2024-03-05  |  当前版本：");
        QTest::newRow("unparsable date") << D(QStringLiteral("next week")) << S(0)
                                         << QStringLiteral("发布日期：next week  |  当前版本：");
        QTest::newRow("size") << D(QString()) << S(2048)
                              << QStringLiteral("文件大小：2 KB  |  当前版本：");
    }
    void responseShown() {
        QFETCH(std::optional<QString>, date);
        QFETCH(std::optional<qint64>, size);
        QFETCH(QString, info);
        test::ClientFixture c;
        QWidget window;
        window.resize(800, 600);
        ClientVersionCheckResponse r;
        r.hasUpdate = true;
        r.publishDate = date;
        r.fileSize = size;
        auto* dialog = new UpdateDialog(&window, c.container, r);
        QCOMPARE(test::dialogTitleOf(dialog)->text(), QStringLiteral("发现新版本 "));
        QCOMPARE(test::update::infoLine(dialog), info + AppConstants::displayVersion());
        // Without a download address, "立即更新" just closes it.
        dialog->open();
        QTest::mouseClick(test::update::primaryButton(dialog), Qt::LeftButton);
        QVERIFY(!dialog->isOpen());
    }

    // Bidirectional controls in the service's date and version cannot turn the shown current
    // version around: they are dropped, and the line reads as stored.
    void bidirectionalControlsDropped() {
        test::ClientFixture c;
        QWidget window;
        window.resize(800, 600);
        ClientVersionCheckResponse r;
        r.hasUpdate = true;
        r.latestVersion = QString::fromUtf16(u"\u202E1.2.3");
        r.publishDate = QString::fromUtf16(u"\u202E\u2067明天\u200F");
        auto* dialog = new UpdateDialog(&window, c.container, r);
        QCOMPARE(test::dialogTitleOf(dialog)->text(), QStringLiteral("发现新版本 1.2.3"));
        QCOMPARE(test::update::infoLine(dialog),
                 QStringLiteral("发布日期：明天  |  当前版本：") + AppConstants::displayVersion());
    }
};

QTEST_MAIN(TestUpdateDialog)
#include "tst_update_dialog.moc"

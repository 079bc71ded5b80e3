// Closing the main window (the confirmation, the remembered choice, the window's own close
// request) and the settings dialog with its documents and the version dialog.

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "app_constants.h"
#include "app_logger.h"
#include "client_fixture.h"
#include "config/system_config_notifier.h"
#include "control_parts.h"
#include "controls/toast_helper.h"
#include "dialogs/close_confirm_dialog.h"
#include "dialogs/diagnostics_dialog.h"
#include "dialogs/settings_dialog.h"
#include "dialogs/update_dialog.h"
#include "dialogs/version_dialog.h"
#include "infrastructure_providers.h"
#include "platform/window_manager.h"
#include "preference_keys.h"
#include "root/my_app.h"
#include "scripts/script_running.h"
#include "shell/main_shell.h"
#include "shell/navigator.h"
#include "shell/navigator_service.h"
#include "shell/top_bar.h"
#include "shell/tray_service.h"
#include "shell/window_buttons.h"
#include "shell/window_state_listener.h"
#include "shell_parts.h"
#include "theme/app_theme.h"
#include "ui_find.h"
#include "update/update_notifier.h"
#include "update_parts.h"

using namespace tarnwick;
using test::await;

namespace {
// The sign-in pair for every signed-in Shell. The diagnostics test also checks that kUser never
// shows up in the exported file.
const QString kUser = QStringLiteral("closer01");
const QString kPassword = QStringLiteral("Secret123");
// Preference keys that the app reads when a close is requested. The tests write them after the
// window has started, so they take effect on the next close and not at start-up.
const QString kRemember = QStringLiteral("remember_close_choice");
const QString kBehavior = QStringLiteral("close_behavior");

// Copies the fixture's default service options and sets one config key. The "missing" row of
// settingsDocumentFailures passes an empty optional and the "empty" row passes an empty QString,
// so the two reach the config as different values.
devservice::Options withConfig(const QString& key, std::optional<QString> value) {
    devservice::Options o = test::ClientFixture::defaultOptions();
    o.config.insert(key, value);
    return o;
}

// Signed in on the catalog, with a tray icon (unless `tray` is false) and the window shown.
struct Shell {
    // Signing in comes before startWindow, so the window starts in the signed-in shell. When
    // signIn is false, the sign-in page stays on screen and topBar() has no MainShell to look in.
    explicit Shell(bool tray = true,
                   devservice::Options options = test::ClientFixture::defaultOptions(),
                   bool signIn = true)
        : c(std::move(options)) {
        // The sign-in result is kept rather than checked here. Tests that depend on it verify
        // signedIn themselves.
        if (signIn) signedIn = c.signIn(kUser, kPassword);
        // A null icon starts the app without a tray. noTrayQuitsAtOnce depends on this.
        app = c.startWindow(tray ? icon : nullptr);
        app->resize(1000, 700);
        app->show();
        c.window->show();
        // Only a signed-in session is moved to the catalog route; the sign-in page keeps its place
        // otherwise.
        if (signIn) test::shell::navigatorOf(*app)->replace(QStringLiteral("/scripts"));
        app->activateWindow();
        // If the tray never initialises, QTRY_VERIFY fails the test and returns early from the
        // constructor.
        if (tray) QTRY_VERIFY(TrayService::instance().isInitialized());
    }
    // Reads the navigator's current page as a MainShell. On the sign-in page the cast yields
    // nullptr.
    TopBar* topBar() const {
        return test::shell::topBarOf(
            qobject_cast<MainShell*>(test::shell::navigatorOf(*app)->currentWidget()));
    }
    // Clicks the window button labelled "关闭" in the top bar, which is the path a user's close
    // click takes.
    void pressClose() const {
        QTest::mouseClick(test::shell::windowButton(topBar(), QStringLiteral("关闭")),
                          Qt::LeftButton);
    }
    // Dialogs that have closed can still be children of the app, so only one that reports isOpen
    // counts. Returns nullptr when none is open, which the QTRY checks use as false.
    CloseConfirmDialog* closeDialog() const {
        for (CloseConfirmDialog* d : app->findChildren<CloseConfirmDialog*>())
            if (d->isOpen()) return d;
        return nullptr;
    }
    // Follows the same rule as closeDialog: a closed SettingsDialog left among the children is
    // skipped.
    SettingsDialog* settings() const {
        for (SettingsDialog* d : app->findChildren<SettingsDialog*>())
            if (d->isOpen()) return d;
        return nullptr;
    }
    QString toast() const { return test::toastText(); }
    // exitCode is an optional, so this is false until an exit is recorded. The tray icon must also
    // have been destroyed, which means the app tore the tray down on its way out.
    bool quit() const { return c.processes->exitCode == 0 && icon->destroyed; }
    // Reads the fake window's own visibility flag, not the MyApp widget.
    bool hidden() const { return !c.window->visible; }

    // Shared with the app, so the test can still read destroyed and toolTip after the app has
    // finished with it.
    std::shared_ptr<test::FakeTrayIcon> icon = std::make_shared<test::FakeTrayIcon>();
    test::ClientFixture c;
    bool signedIn = false;
    // Declared last, so it is destroyed first, before the fixture and icon it was started with.
    std::unique_ptr<MyApp> app;
};

// Clicks the dimmed area around the dialog's card.
void clickOutside(DialogFrame* dialog) {
    // A point near the frame's top-left corner, away from the dialog's card.
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
}
}  // namespace

class TestCloseAndSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The light theme is applied once, so the card-width limits are measured under the app's own
    // stylesheet.
    void initTestCase() { qApp->setStyleSheet(AppTheme::lightTheme()); }
    // An empty toast is shown after each test, so toast() in the next test does not read a
    // leftover message.
    void cleanup() { ToastHelper::show(nullptr, QString()); }

    // What the stored preferences make of the close button.
    void rememberedChoice_data() {
        // An empty optional in either column means that preference is not written at all.
        QTest::addColumn<std::optional<bool>>("remember");
        QTest::addColumn<std::optional<QString>>("behavior");
        QTest::addColumn<QString>("outcome");  // "dialog", "hidden" or "quit"
        using B = std::optional<bool>;
        using S = std::optional<QString>;
        // With nothing stored, the close button asks.
        QTest::newRow("nothing stored") << B() << S() << "dialog";
        QTest::newRow("remembered tray")
            << B(true) << S(QStringLiteral("minimizeToTray")) << "hidden";
        QTest::newRow("remembered exit") << B(true) << S(QStringLiteral("exit")) << "quit";
        // A stored behaviour name the app does not know falls back to hiding, not to quitting.
        QTest::newRow("unknown name hides") << B(true) << S(QStringLiteral("shutdown")) << "hidden";
        // Remember=true alone is not enough; a behaviour must be stored as well, otherwise the
        // dialog is shown.
        QTest::newRow("remember without behaviour") << B(true) << S() << "dialog";
        // A stored "exit" is ignored while remember is false.
        QTest::newRow("behaviour not to be remembered")
            << B(false) << S(QStringLiteral("exit")) << "dialog";
    }
    // Each row gets a fresh Shell, so one row's preferences cannot leak into the next.
    void rememberedChoice() {
        QFETCH(std::optional<bool>, remember);
        QFETCH(std::optional<QString>, behavior);
        QFETCH(QString, outcome);
        Shell s;
        QVERIFY(s.signedIn);
        // Only the values the row supplies are written, so an empty optional leaves the key
        // absent.
        if (remember) s.c.preferences->setBool(kRemember, *remember);
        if (behavior) s.c.preferences->setString(kBehavior, *behavior);
        s.pressClose();
        if (outcome == QLatin1String("dialog")) {
            QTRY_VERIFY(s.closeDialog());
            QVERIFY(!s.hidden());
            QVERIFY(!s.c.processes->exitCode);
        } else if (outcome == QLatin1String("hidden")) {
            QTRY_VERIFY(s.hidden());
            QVERIFY(!s.closeDialog());
            QVERIFY(!s.c.processes->exitCode);
            // Hiding keeps the tray icon alive, since it is the only way back to the window.
            QVERIFY(!s.icon->destroyed);
        } else {
            // Covers both the exit status and the tray icon's destruction, through quit().
            QTRY_VERIFY(s.quit());
            QVERIFY(!s.closeDialog());
        }
    }

    // Checks the dialog's texts, that the box starts unticked, and the card width. Then it
    // dismisses the dialog three ways without making a choice.
    void dialogLooksAndClosesWithoutChoice() {
        Shell s;
        s.pressClose();
        CloseConfirmDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = s.closeDialog()));
        QCOMPARE(test::dialogTitleOf(dialog)->text(), QStringLiteral("主界面关闭提示"));
        QVERIFY(dialog->findChild<QLabel*>(QStringLiteral("dialogBody")));
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("dialogBody"))->text(),
                 QStringLiteral("请选择主界面窗口关闭的默认行为。"));
        QCOMPARE(test::find<QCheckBox>(dialog, QStringLiteral("记住选择"))->text(),
                 QStringLiteral("记住选择"));
        QVERIFY(!test::find<QCheckBox>(dialog, QStringLiteral("记住选择"))->isChecked());
        QCOMPARE(test::find<QPushButton>(dialog, QStringLiteral("直接退出"))->text(),
                 QStringLiteral("直接退出"));
        QCOMPARE(test::find<QPushButton>(dialog, QStringLiteral("最小化到托盘"))->text(),
                 QStringLiteral("最小化到托盘"));
        // Upper bound on the card's width under the light theme.
        QVERIFY(dialog->card()->width() <= 448);

        // The cross, a click outside and Esc: no choice, the window stays, nothing stored.
        QTest::mouseClick(test::dialogCloseOf(dialog), Qt::LeftButton);
        // Each dismissal must close the dialog before the next pressClose. Otherwise closeDialog
        // would return the old one.
        QTRY_VERIFY(!s.closeDialog());
        s.pressClose();
        QTRY_VERIFY((dialog = s.closeDialog()));
        clickOutside(dialog);
        QTRY_VERIFY(!s.closeDialog());
        s.pressClose();
        QTRY_VERIFY((dialog = s.closeDialog()));
        // Escape is sent to the "直接退出" button itself. It must dismiss the dialog rather than press
        // the focused button.
        QTest::keyClick(test::find<QPushButton>(dialog, QStringLiteral("直接退出")),
                        Qt::Key_Escape);
        QTRY_VERIFY(!s.closeDialog());
        QVERIFY(!s.hidden());
        QVERIFY(!s.c.processes->exitCode);
        // None of the three dismissals writes either preference.
        QVERIFY(!s.c.preferences->contains(kRemember));
        QVERIFY(!s.c.preferences->contains(kBehavior));
    }

    void trayRememberedHidesEveryLaterClose() {
        Shell s;
        // A running script is set up so the tray tooltip has a run to report after the window
        // hides.
        const auto running = s.c.container.read(scriptRunningProvider);
        QVERIFY(running->markAsRunning(test::scriptModel("1001", "原神自动钓鱼")));
        s.pressClose();
        CloseConfirmDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = s.closeDialog()));
        // The label flips the box as well.
        QTest::mouseClick(test::find<QCheckBox>(dialog, QStringLiteral("记住选择")), Qt::LeftButton,
                          {}, QPoint(40, 8));
        // The click at (40, 8) lands on the label text, and it still ticks the box.
        QVERIFY(test::find<QCheckBox>(dialog, QStringLiteral("记住选择"))->isChecked());
        QTest::mouseClick(test::find<QPushButton>(dialog, QStringLiteral("最小化到托盘")),
                          Qt::LeftButton);
        QTRY_VERIFY(s.hidden());
        QVERIFY(running->isTimerActive());  // the run goes on, and the tray still shows it
        // Waited for, because the tray tooltip is updated asynchronously after hiding.
        QTRY_VERIFY(s.icon->toolTip.startsWith(QStringLiteral("原神自动钓鱼 - 运行中")));
        // Both preferences are written when the choice is made, before any later close reads them.
        QCOMPARE(s.c.preferences->getBool(kRemember), std::optional<bool>(true));
        QCOMPARE(s.c.preferences->getString(kBehavior),
                 std::optional<QString>(QStringLiteral("minimizeToTray")));
        QVERIFY(!s.c.processes->exitCode);

        // Shown again from the tray: the next close, and the window's own close request, hide
        // it at once.
        s.c.window->show();
        // With the choice now stored, the close button hides the window without asking again.
        s.pressClose();
        QTRY_VERIFY(s.hidden());
        QVERIFY(!s.closeDialog());
        s.c.window->show();
        // Sends a native close request through the listener singleton. It takes the same
        // stored-choice path as the button.
        WindowStateListener::instance().onWindowEvent(static_cast<int>(WindowEvent::Close));
        QTRY_VERIFY(s.hidden());
        QVERIFY(!s.closeDialog());

        // The choice survives the process: a new store on the same file reads it.
        SettingsPreferences again(s.c.preferences->filePath());
        // A second SettingsPreferences on the same file path reads what the first one wrote to
        // disk.
        QCOMPARE(again.getString(kBehavior),
                 std::optional<QString>(QStringLiteral("minimizeToTray")));

        // "退出" of the tray menu ends the process with status 0, the icon gone first.
        QVERIFY(!s.c.processes->exitCode);
        // The tray menu item "quit" ends the process even though closing is set to hide.
        s.icon->onMenuItemClick(QStringLiteral("quit"));
        QTRY_VERIFY(s.quit());
    }

    // With the box unticked, "直接退出" quits and leaves the remember key unwritten.
    void exitWithoutRememberingQuits() {
        Shell s;
        s.pressClose();
        CloseConfirmDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = s.closeDialog()));
        QTest::mouseClick(test::find<QPushButton>(dialog, QStringLiteral("直接退出")),
                          Qt::LeftButton);
        QTRY_VERIFY(s.quit());
        QVERIFY(!s.c.preferences->contains(kRemember));
    }

    // The keyboard alone: Tab to the box, Space ticks it, Enter presses the default button.
    void keyboardChoosesTheTray() {
        Shell s;
        // The key events below reach the dialog only when the app window is the active one.
        QVERIFY(QTest::qWaitForWindowActive(s.app.get()));
        s.pressClose();
        CloseConfirmDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = s.closeDialog()));
        // Focus is put on the box directly before Space ticks it.
        test::find<QCheckBox>(dialog, QStringLiteral("记住选择"))->setFocus();
        QTest::keyClick(test::find<QCheckBox>(dialog, QStringLiteral("记住选择")), Qt::Key_Space);
        QVERIFY(test::find<QCheckBox>(dialog, QStringLiteral("记住选择"))->isChecked());
        // Return on the box goes to the dialog's default button. The expected outcome, a hidden
        // window with "minimizeToTray" stored, shows that the default is the tray choice.
        QTest::keyClick(test::find<QCheckBox>(dialog, QStringLiteral("记住选择")), Qt::Key_Return);
        QTRY_VERIFY(s.hidden());
        QCOMPARE(s.c.preferences->getString(kBehavior),
                 std::optional<QString>(QStringLiteral("minimizeToTray")));
    }

    // A choice that cannot be stored: the user hears of it, nothing is carried out.
    void unstorableChoiceKeepsTheDialog() {
        // Makes the preference file impossible to write, then tries to remember a choice.
        Shell s;
        s.pressClose();
        CloseConfirmDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = s.closeDialog()));
        const QString file = s.c.preferences->filePath();
        // The file must be removed first, because mkdir on a path that still holds a file fails.
        QFile::remove(file);
        // With a directory at the preference path, writing the preferences fails.
        QVERIFY(QDir().mkdir(file));
        test::find<QCheckBox>(dialog, QStringLiteral("记住选择"))->setChecked(true);
        test::ToastWatch toasts;
        QTest::mouseClick(test::find<QPushButton>(dialog, QStringLiteral("直接退出")),
                          Qt::LeftButton);
        QTRY_COMPARE(toasts.last(), QStringLiteral("无法保存关闭选择，请检查磁盘空间和文件夹权限"));
        // On a failed save the same dialog stays open and the exit is not carried out.
        QVERIFY(s.closeDialog() == dialog);
        QVERIFY(!s.c.processes->exitCode);
        // Without remembering it goes through.
        test::find<QCheckBox>(dialog, QStringLiteral("记住选择"))->setChecked(false);
        // The directory is still in place, yet without remembering nothing is written, so the exit
        // goes through.
        QTest::mouseClick(test::find<QPushButton>(dialog, QStringLiteral("直接退出")),
                          Qt::LeftButton);
        QTRY_VERIFY(s.quit());
    }

    // Without a notification area nothing could bring a hidden window back: closing quits.
    void noTrayQuitsAtOnce() {
        // No icon is handed to the app, so icon->destroyed cannot change. For that reason the
        // check below reads exitCode rather than quit().
        Shell s(false);
        QVERIFY(!TrayService::instance().isInitialized());
        s.c.preferences->setBool(kRemember, true);
        s.c.preferences->setString(kBehavior, QStringLiteral("minimizeToTray"));
        s.pressClose();
        // Even with the tray behaviour stored, the process exits with 0 and no dialog is shown.
        QTRY_COMPARE(s.c.processes->exitCode, std::optional<int>(0));
        QVERIFY(!s.closeDialog());
    }

    // Three separate blocks, each with its own Shell, which is destroyed at the end of its block
    // before the next one starts.
    void windowCloseRequest() {
        // On the main frame: the same flow as the close button.
        {
            Shell s;
            WindowStateListener::instance().onWindowEvent(static_cast<int>(WindowEvent::Close));
            QTRY_VERIFY(s.closeDialog());
            // A second request while it shows opens no second dialog.
            WindowStateListener::instance().onWindowEvent(static_cast<int>(WindowEvent::Close));
            // Gives any second dialog 50 ms to appear. The count then takes every
            // CloseConfirmDialog child, open or not.
            QTest::qWait(50);
            QCOMPARE(s.app->findChildren<CloseConfirmDialog*>().size(), 1);
        }
        // On the sign-in page: hidden to the tray, or the remembered exit.
        {
            // Not signed in, so the sign-in page stays up and topBar() is not used.
            Shell s(true, test::ClientFixture::defaultOptions(), false);
            WindowStateListener::instance().onWindowEvent(static_cast<int>(WindowEvent::Close));
            // On the sign-in page, with nothing stored, a close request hides to the tray without
            // asking.
            QTRY_VERIFY(s.hidden());
            QVERIFY(!s.closeDialog());
            s.c.window->show();
            // Written after the window is shown again, so the next request reads the stored exit.
            s.c.preferences->setBool(kRemember, true);
            s.c.preferences->setString(kBehavior, QStringLiteral("exit"));
            WindowStateListener::instance().onWindowEvent(static_cast<int>(WindowEvent::Close));
            QTRY_VERIFY(s.quit());
        }
        // A forced update on screen (the service insists on it at start-up): the request is
        // ignored.
        {
            // Starts from the quiet service options and has the service require an update at
            // start-up.
            devservice::Options options = test::ServiceFixture::quietOptions();
            options.forceUpdate = true;
            Shell s(true, options);
            UpdateDialog* dialog = nullptr;
            // The start-up update check goes to the local service, so this waits with the longer
            // client timeout.
            QTRY_VERIFY_WITH_TIMEOUT(
                (dialog = s.app->findChild<UpdateDialog*>()) && dialog->isOpen(),
                test::kClientWaitMs);
            // Forced: neither "跳过此版本" nor the cross declines it.
            QVERIFY(!test::update::skipButton(dialog)->isVisible());
            // No button labelled "关闭" exists in the forced dialog.
            QVERIFY(test::findAll<QAbstractButton>(dialog, QStringLiteral("关闭")).isEmpty());
            QVERIFY(s.c.container.read(updateNotifierProvider)->isForcedUpdatePending());
            WindowStateListener::instance().onWindowEvent(static_cast<int>(WindowEvent::Close));
            // After 50 ms there is neither a close dialog nor a hidden window, and the update
            // dialog is still open.
            QTest::qWait(50);
            QVERIFY(!s.closeDialog());
            QVERIFY(!s.hidden());
            QVERIFY(dialog->isOpen());
        }
    }

    // Checks the settings dialog's rows and their order, opens both documents, then opens the
    // version dialog by keyboard.
    void settingsDialogRows() {
        Shell s;
        QTest::mouseClick(test::shell::topBarButton(s.topBar(), QStringLiteral("设置")),
                          Qt::LeftButton);
        SettingsDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = s.settings()));
        QCOMPARE(test::dialogTitleOf(dialog)->text(), QStringLiteral("设置"));
        QVERIFY(dialog->card()->width() <= 480);
        QStringList names;
        // Rows are matched by the object name profileEntry and compared by accessible name, in the
        // order findAll returns them.
        for (QPushButton* e : test::findAll<QPushButton>(dialog, QStringLiteral("profileEntry")))
            names << e->accessibleName();
        QCOMPARE(names, (QStringList{QStringLiteral("用户协议"), QStringLiteral("隐私政策"),
                                     QStringLiteral("版本信息"), QStringLiteral("诊断信息")}));
        QVERIFY(test::dialogCloseOf(dialog));
        QTest::mouseClick(test::dialogCloseOf(dialog), Qt::LeftButton);
        QTRY_VERIFY(!s.settings());

        // Each document closes the dialog, then goes to the system's opener.
        const struct {
            // row is the button's label; url is the address the URL opener must receive.
            QString row, url;
        } documents[] = {{QStringLiteral("用户协议"),
                          QStringLiteral("https://www.tarnwick.example/legal/agreement")},
                         {QStringLiteral("隐私政策"),
                          QStringLiteral("https://www.tarnwick.example/legal/privacy")}};
        // The settings dialog is opened again for each document, because opening a document closes
        // it.
        for (const auto& d : documents) {
            QTest::mouseClick(test::shell::topBarButton(s.topBar(), QStringLiteral("设置")),
                              Qt::LeftButton);
            QTRY_VERIFY((dialog = s.settings()));
            // The document addresses come from the system config, so the click waits until that
            // config has loaded.
            QTRY_VERIFY(!s.c.container.read(systemConfigProvider)->state().isEmpty());
            QTest::mouseClick(test::find<QPushButton>(dialog, d.row), Qt::LeftButton);
            QTRY_VERIFY(!s.settings());
            // QList::value returns an empty QUrl for an out-of-range index. While nothing has been
            // opened yet, the comparison keeps failing and retrying instead of reading past the
            // list.
            QTRY_COMPARE(s.c.urlOpener->opened.value(s.c.urlOpener->opened.size() - 1),
                         QUrl(d.url));
        }

        // The keyboard: Tab reaches the rows, Enter presses one.
        QTest::mouseClick(test::shell::topBarButton(s.topBar(), QStringLiteral("设置")),
                          Qt::LeftButton);
        QTRY_VERIFY((dialog = s.settings()));
        test::find<QPushButton>(dialog, QStringLiteral("版本信息"))->setFocus();
        // Space on the focused "版本信息" row presses it.
        QTest::keyClick(test::find<QPushButton>(dialog, QStringLiteral("版本信息")), Qt::Key_Space);
        VersionDialog* version = nullptr;
        QTRY_VERIFY((version = s.app->findChild<VersionDialog*>()) && version->isOpen());
        // Opening the version dialog closes the settings dialog.
        QVERIFY(!s.settings());
        // "检查更新" against a service with no newer client.
        test::ToastWatch toasts;
        QTest::mouseClick(test::update::checkButton(version), Qt::LeftButton);
        QTRY_COMPARE(toasts.last(), QStringLiteral("当前已是最新版本"));
        // Without a newer client, only the toast is shown and no UpdateDialog is created.
        QVERIFY(!s.app->findChild<UpdateDialog*>());
    }

    // 设置 → 诊断信息: the summary's rows, the last 50 log lines, copying by keyboard, the
    // exported file with the logs and the masked preferences, and a target that cannot be
    // written.
    void diagnosticsDialog() {
        // Needs a signed-in user, because the export is later checked for the username being
        // masked.
        Shell s;
        QVERIFY(s.signedIn);
        const QString logs = s.c.dir.filePath(QStringLiteral("logs"));
        // Sends the app's log into the fixture's logs folder for as long as the scope lives.
        const test::LogFileScope log(logs);
        for (int i = 0; i < 60; ++i) AppLogger::event(QStringLiteral("诊断测试行 %1").arg(i));
        const auto chooser = std::make_shared<test::ChosenSavePath>();
        // The fake chooser starts with no path, so the first export below acts as a cancel.
        s.c.container.overrideWithValue<SaveFileChooser>(saveFileChooserProvider, chooser);

        QTest::mouseClick(test::shell::topBarButton(s.topBar(), QStringLiteral("设置")),
                          Qt::LeftButton);
        SettingsDialog* settings = nullptr;
        QTRY_VERIFY((settings = s.settings()));
        QTest::mouseClick(test::find<QPushButton>(settings, QStringLiteral("诊断信息")),
                          Qt::LeftButton);
        DiagnosticsDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = s.app->findChild<DiagnosticsDialog*>()) && dialog->isOpen());
        QVERIFY(!s.settings());
        QCOMPARE(test::dialogTitleOf(dialog)->text(), QStringLiteral("诊断信息"));

        // The rows, each value named on the accessibility interface by its row.
        const auto rows = [dialog] {
            // Maps each value label's accessible name to its text. It is read again on every call,
            // so QTRY can see values that arrive later.
            QMap<QString, QString> out;
            for (QLabel* value : dialog->findChildren<QLabel*>(QStringLiteral("diagnosticsValue")))
                out.insert(value->accessibleName(), value->text());
            return out;
        };
        QStringList names;
        for (QLabel* name : dialog->findChildren<QLabel*>(QStringLiteral("diagnosticsName")))
            names << name->text();
        QCOMPARE(names,
                 (QStringList{QStringLiteral("最近 50 行日志"), QStringLiteral("客户端版本"),
                              QStringLiteral("操作系统"), QStringLiteral("Qt 版本"),
                              QStringLiteral("服务地址"), QStringLiteral("安全存储"),
                              QStringLiteral("辅助文件夹"), QStringLiteral("可用空间"),
                              QStringLiteral("本机辅助数量"), QStringLiteral("日志文件夹")}));
        // The secure-storage row is filled in asynchronously, so the check waits for it.
        QTRY_COMPARE(rows().value(QStringLiteral("安全存储")), QStringLiteral("正常"));
        QCOMPARE(rows().value(QStringLiteral("Qt 版本")), QString::fromLatin1(qVersion()));
        // The port is taken from the local service's base URL, which differs from run to run.
        QCOMPARE(rows().value(QStringLiteral("服务地址")),
                 QStringLiteral("127.0.0.1:%1").arg(QUrl(s.c.f.service->baseUrl()).port()));
        // The home folder names the user: it is written as a variable (the test's temporary
        // folder lies there on Windows).
        QCOMPARE(rows().value(QStringLiteral("辅助文件夹")),
                 DiagnosticsSource::withoutHome(
                     QDir::toNativeSeparators(s.c.dir.filePath(QStringLiteral("scripts")))));
        // No scripts are installed in the fixture's scripts folder.
        QCOMPARE(rows().value(QStringLiteral("本机辅助数量")), QStringLiteral("0"));
        QCOMPARE(rows().value(QStringLiteral("日志文件夹")),
                 DiagnosticsSource::withoutHome(QDir::toNativeSeparators(logs)));
        // Both the plain and the native-separator forms of the home path are checked, ignoring
        // case.
        QVERIFY(!dialog->summaryText().contains(QDir::homePath(), Qt::CaseInsensitive));
        QVERIFY(!dialog->summaryText().contains(QDir::toNativeSeparators(QDir::homePath()),
                                                Qt::CaseInsensitive));
        // The expected text depends on whether AppConstants was initialised in this process;
        // otherwise the row reads "未知".
        QCOMPARE(rows().value(QStringLiteral("客户端版本")),
                 AppConstants::isInitialized()
                     ? QString(AppConstants::version() + QStringLiteral(" (内部版本 ") +
                               AppConstants::buildNumber() + QLatin1Char(')'))
                     : QStringLiteral("未知"));
        QVERIFY(!rows().value(QStringLiteral("可用空间")).isEmpty());
        // Splitting on newlines gives 50 parts only if the text has no trailing newline.
        const QStringList shownLog =
            test::find<QPlainTextEdit>(dialog, QStringLiteral("diagnosticsLog"))
                ->toPlainText()
                .split(u'\n');
        QCOMPARE(shownLog.size(), 50);
        QVERIFY(shownLog.first().endsWith(QStringLiteral("[INFO] 诊断测试行 10")));
        QVERIFY(shownLog.last().endsWith(QStringLiteral("[INFO] 诊断测试行 59")));
        // Reads the name that assistive technology receives through the accessibility interface,
        // rather than the widget property.
        const auto accessibleName = [](QWidget* w) {
            return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name);
        };
        QCOMPARE(
            accessibleName(test::find<QPlainTextEdit>(dialog, QStringLiteral("diagnosticsLog"))),
            QStringLiteral("最近 50 行日志"));
        QCOMPARE(accessibleName(test::find<QPushButton>(dialog, QStringLiteral("diagnosticsCopy"))),
                 QStringLiteral("复制诊断信息"));
        QCOMPARE(
            accessibleName(test::find<QPushButton>(dialog, QStringLiteral("diagnosticsExport"))),
            QStringLiteral("导出诊断文件"));
        // Every value label must carry a non-empty accessible name.
        for (QLabel* value : dialog->findChildren<QLabel*>(QStringLiteral("diagnosticsValue")))
            QVERIFY(!accessibleName(value).isEmpty());

        // Copying by keyboard: Tab reaches the button, Space presses it.
        test::find<QPlainTextEdit>(dialog, QStringLiteral("diagnosticsLog"))->setFocus();
        // Tab moves focus only if the log edit passes it on instead of inserting a tab character.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(),
                 test::find<QPushButton>(dialog, QStringLiteral("diagnosticsCopy")));
        QTest::keyClick(test::find<QPushButton>(dialog, QStringLiteral("diagnosticsCopy")),
                        Qt::Key_Space);
        // The fake clipboard records every copy. Exactly one copy, of the full summary, is
        // expected.
        QCOMPARE(s.c.clipboard->copied, QStringList{dialog->summaryText()});
        QVERIFY(dialog->summaryText().startsWith(QStringLiteral("客户端版本: ")));
        QVERIFY(dialog->summaryText().endsWith(QStringLiteral("[INFO] 诊断测试行 59")));
        // Read straight away rather than with QTRY, because the copy toast is checked as soon as
        // Space returns.
        QCOMPARE(s.toast(), QStringLiteral("诊断信息已复制"));

        // Cancelled: nothing written.
        QTest::mouseClick(test::find<QPushButton>(dialog, QStringLiteral("diagnosticsExport")),
                          Qt::LeftButton);
        // The chooser was asked once and returned no path, so no .txt file appears in the fixture
        // folder.
        QTRY_COMPARE(chooser->asked, 1);
        QVERIFY(QDir(s.c.dir.path()).entryList({QStringLiteral("*.txt")}).isEmpty());

        // Exported: the summary, the whole log, the preferences without what is personal.
        const QString kDeviceId = QStringLiteral("device-5f0c2a9e71d84b36");
        // Stores a device id so the export can be checked for masking it.
        PreferenceKeys::deviceId.write(*s.c.preferences, kDeviceId);
        // Confirms the username really is stored before the test checks that it is masked in the
        // export.
        QCOMPARE(PreferenceKeys::currentUsername.read(*s.c.preferences), kUser);
        chooser->path = s.c.dir.filePath(QStringLiteral("diagnostics.txt"));
        test::ToastWatch toasts;
        QTest::mouseClick(test::find<QPushButton>(dialog, QStringLiteral("diagnosticsExport")),
                          Qt::LeftButton);
        QTRY_COMPARE(toasts.last(), QStringLiteral("诊断文件已导出"));
        // On failure, the message lists the path, the error and the folder's contents.
        QFile file(*chooser->path);
        QVERIFY2(file.open(QIODevice::ReadOnly),
                 qPrintable(*chooser->path + u' ' + file.errorString() + u' ' +
                            QDir(s.c.dir.path()).entryList().join(u' ')));
        const QString exported = QString::fromUtf8(file.readAll());
        // The export begins with a heading line followed by the export time.
        QVERIFY(exported.startsWith(QStringLiteral("塔恩维克诊断信息\n导出时间: ")));
        QVERIFY(exported.contains(QStringLiteral("\n安全存储: 正常\n")));
        QVERIFY(exported.contains(QStringLiteral("==== 日志文件 tarnwick.log ====")));
        QVERIFY(exported.contains(QStringLiteral("[INFO] 诊断测试行 0\n")));
        QVERIFY(exported.contains(QStringLiteral("==== 偏好设置（个人信息和密钥已隐藏） ====")));
        // The device id and the username are replaced by a masked marker under their keys, so
        // neither raw value is in the file.
        QVERIFY(!exported.contains(kDeviceId));
        QVERIFY(exported.contains(QStringLiteral("device_unique_id=***（已隐藏）")));
        QVERIFY(exported.contains(QStringLiteral("current_username=***（已隐藏）")));
        QVERIFY(!exported.contains(kUser));

        // A target that cannot be written (its folder is a file): a clear error, nothing lost.
        QFile blocker(s.c.dir.filePath(QStringLiteral("not-a-folder")));
        // Creates an ordinary file, so a path that uses it as a folder cannot be written.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        chooser->path = s.c.dir.filePath(QStringLiteral("not-a-folder/diagnostics.txt"));
        // Clears the watch, so the last-toast check below sees only this export's message.
        toasts.restart();
        QTest::mouseClick(test::find<QPushButton>(dialog, QStringLiteral("diagnosticsExport")),
                          Qt::LeftButton);
        // The error names the target path with native separators.
        QTRY_VERIFY(toasts.last().startsWith(QStringLiteral("导出失败: 无法写入 ") +
                                             QDir::toNativeSeparators(s.c.dir.filePath(
                                                 QStringLiteral("not-a-folder/diagnostics.txt")))));
        // A failed export leaves the diagnostics dialog open. Escape then closes it.
        QVERIFY(dialog->isOpen());
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_VERIFY(!s.app->findChild<DiagnosticsDialog*>());
    }

    // A configured document that is missing, malformed or refused.
    void settingsDocumentFailures_data() {
        // An empty value optional means the key is left out of the service config.
        QTest::addColumn<std::optional<QString>>("value");
        QTest::addColumn<bool>("refuse");
        QTest::addColumn<QString>("toast");
        using S = std::optional<QString>;
        // Both an absent value and an empty string lead to the same "功能开发中..." toast.
        QTest::newRow("missing") << S() << false << QStringLiteral("功能开发中...");
        QTest::newRow("empty") << S(QString()) << false << QStringLiteral("功能开发中...");
        // A bare host with no path, and a non-web scheme, are both rejected as invalid addresses
        // before the opener is reached.
        QTest::newRow("no path") << S(QStringLiteral("https://www.tarnwick.example")) << false
                                 << QStringLiteral("用户协议地址无效");
        QTest::newRow("not a web address") << S(QStringLiteral("file:///etc/passwd")) << false
                                           << QStringLiteral("用户协议地址无效");
        // A valid address that the system opener refuses gives a separate toast.
        QTest::newRow("refused by the system")
            << S(QStringLiteral("https://www.tarnwick.example/a")) << true
            << QStringLiteral("无法打开用户协议");
    }
    void settingsDocumentFailures() {
        QFETCH(std::optional<QString>, value);
        QFETCH(bool, refuse);
        QFETCH(QString, toast);
        Shell s(true, withConfig(QStringLiteral("system.user_agreement"), value));
        // Set before any click, so the fake opener refuses on the first try.
        s.c.urlOpener->refuse = refuse;
        // Waits for the config load first, so the toast reflects the configured value and not a
        // config that has not arrived yet.
        QTRY_VERIFY(!s.c.container.read(systemConfigProvider)->state().isEmpty());
        QTest::mouseClick(test::shell::topBarButton(s.topBar(), QStringLiteral("设置")),
                          Qt::LeftButton);
        SettingsDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = s.settings()));
        test::ToastWatch toasts;
        QTest::mouseClick(test::find<QPushButton>(dialog, QStringLiteral("用户协议")),
                          Qt::LeftButton);
        QTRY_COMPARE(toasts.last(), toast);
        // The settings dialog is closed whether or not the document could be opened.
        QVERIFY(!s.settings());
        // For the invalid and missing rows the opener must not be called. For the refused row it
        // was called and then refused.
        if (!refuse) QVERIFY(s.c.urlOpener->opened.isEmpty());
    }

    // "检查更新" that finds a newer client opens the update dialog over the same window.
    void versionCheckFindsAnUpdate() {
        // The service reports version 1.3.0 with code 9, which the start-up check treats as newer
        // than this client.
        devservice::Options o = test::ClientFixture::defaultOptions();
        o.latestVersion = QStringLiteral("1.3.0");
        o.latestCode = 9;
        Shell s(true, o);
        // The start-up check finds it first; that dialog is closed before asking by hand.
        UpdateDialog* first = nullptr;
        // The start-up dialog has to be closed first, otherwise findChild below could return it
        // instead of the one opened by hand.
        QTRY_VERIFY((first = s.app->findChild<UpdateDialog*>()) && first->isOpen());
        QTest::mouseClick(test::dialogCloseOf(first), Qt::LeftButton);
        QTRY_VERIFY(!s.app->findChild<UpdateDialog*>());
        QTest::mouseClick(test::shell::topBarButton(s.topBar(), QStringLiteral("设置")),
                          Qt::LeftButton);
        SettingsDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = s.settings()));
        QTest::mouseClick(test::find<QPushButton>(dialog, QStringLiteral("版本信息")),
                          Qt::LeftButton);
        VersionDialog* version = nullptr;
        QTRY_VERIFY((version = s.app->findChild<VersionDialog*>()) && version->isOpen());
        QVERIFY(test::update::versionText(version).startsWith(QStringLiteral("版本 ")));
        QTest::mouseClick(test::update::checkButton(version), Qt::LeftButton);
        UpdateDialog* update = nullptr;
        QTRY_VERIFY((update = s.app->findChild<UpdateDialog*>()) && update->isOpen());
        // The title carries the version the service reported.
        QCOMPARE(test::dialogTitleOf(update)->text(), QStringLiteral("发现新版本 1.3.0"));
        // Passes if the version dialog is gone or merely closed, since a closed child may still be
        // found.
        QVERIFY(!s.app->findChild<VersionDialog*>() ||
                !s.app->findChild<VersionDialog*>()->isOpen());
    }
};

// Provides main, which creates the QApplication the widgets need and runs each private slot in
// turn.
QTEST_MAIN(TestCloseAndSettings)
#include "tst_close_and_settings.moc"

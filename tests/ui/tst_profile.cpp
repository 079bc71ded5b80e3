// The profile menu under the top bar's person button and the profile page: who is signed in,
// copying the ID, the binding rows, signing out with its confirmation.

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include "auth/auth_provider.h"
#include "card_page_parts.h"
#include "client_fixture.h"
#include "control_parts.h"
#include "controls/logout_button.h"
#include "controls/toast_helper.h"
#include "dialogs/binding_dialogs.h"
#include "dialogs/confirm_dialog.h"
#include "dialogs/verification_code_dialog.h"
#include "dialogs/version_dialog.h"
#include "infrastructure_providers.h"
#include "pages/profile/profile_page.h"
#include "root/my_app.h"
#include "services/captcha_api_service.h"
#include "services/user_api_service.h"
#include "shell/main_shell.h"
#include "shell/navigator.h"
#include "shell/navigator_service.h"
#include "shell/profile_menu.h"
#include "shell/profile_menu_content.h"
#include "shell/sidebar.h"
#include "shell/top_bar.h"
#include "shell/user_id_tile.h"
#include "shell_parts.h"
#include "theme/app_theme.h"
#include "theme/card_shadow.h"
#include "update_parts.h"

using namespace tarnwick;
using test::await;

namespace {
// The account every signed-in test uses; the menu's "profileName" and the profile page must show
// this name back exactly as typed.
const QString kUser = QStringLiteral("player01");
const QString kPassword = QStringLiteral("Secret 123");

// Signed in, the window on the catalog, the navigator registered as start-up registers it.
struct Profile {
    // signedIn is true only when openSignedIn handed back a window, so a test that checks it first
    // never reaches the helpers below with a null app.
    Profile() {
        app = c.openSignedIn(kUser, kPassword);
        signedIn = app != nullptr;
    }
    // Read from the container on each call, so state() reflects the latest sign-in; after a
    // confirmed logout, user is empty.
    std::shared_ptr<Auth> auth() { return c.container.read(authProvider); }
    // Reaches the top bar through whatever page the navigator shows now. Only a MainShell page has
    // one; once logout lands on "/", the qobject_cast yields null.
    TopBar* topBar() const {
        return test::shell::topBarOf(
            qobject_cast<MainShell*>(test::shell::navigatorOf(*app)->currentWidget()));
    }
    // The menu hangs off topBar(), so it needs the same shell page to be current.
    ProfileMenu* menu() const { return test::shell::profileMenuOf(topBar()); }
    QString toast() const { return test::toastText(); }

    // Declared before app, so members are destroyed in reverse order: the window goes first, while
    // the fixture it was opened from still exists.
    test::ClientFixture c;
    bool signedIn = false;
    std::unique_ptr<MyApp> app;
};
}  // namespace

class TestProfile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Applied once before any slot runs, so every window the tests build gets the light theme's
    // style.
    void initTestCase() { qApp->setStyleSheet(AppTheme::lightTheme()); }
    // Clears the shared toast after each slot, so toast() in the next test cannot read text left
    // over from this one.
    void cleanup() { ToastHelper::show(nullptr, QString()); }

    void menuOpensClosesAndCopies() {
        Profile p;
        QVERIFY(p.signedIn);
        // The Esc press and the focusWidget comparison further down act on keyboard focus, which
        // needs the window to be the active one.
        QVERIFY(QTest::qWaitForWindowActive(p.app.get()));
        QToolButton* trigger = test::shell::topBarButton(p.topBar(), QStringLiteral("个人中心"));
        QTest::mouseClick(trigger, Qt::LeftButton);
        QVERIFY(p.menu()->isOpen());
        // The panel is looked up under the window rather than the menu object; its width of 320 is
        // checked as laid out.
        ProfileMenuContent* panel = test::shell::profilePanel(p.app.get());
        QCOMPARE(panel->width(), 320);
        // Its soft shadow, elevation 8, just under it.
        CardShadow* shadow = nullptr;
        // Picks a visible shadow that covers the panel's centre; if several do, the last one found
        // wins, and it must enclose the whole panel.
        for (CardShadow* c : p.app->findChildren<CardShadow*>())
            if (c->isVisible() && c->geometry().contains(panel->geometry().center())) shadow = c;
        QVERIFY(shadow);
        QVERIFY(shadow->geometry().contains(panel->geometry()));
        // Its top-right corner 8 below the button's bottom-right.
        const QPoint corner =
            trigger->mapTo(p.app.get(), QPoint(trigger->width(), trigger->height()));
        // QRect::topRight() gives x = left + width - 1, so +1 reaches the right edge. For example,
        // left 600 and width 320 give topRight x 919, then 920, which must equal the button's
        // right edge, with the top 8 pixels below its bottom.
        QCOMPARE(panel->geometry().topRight() + QPoint(1, 0), corner + QPoint(0, 8));
        QCOMPARE(test::find<QLabel>(panel, QStringLiteral("profileName"))->text(), kUser);
        // Safe to dereference user here, because this test has already verified the sign-in.
        const QString id = p.auth()->state().user->id;
        QCOMPARE(test::find<UserIdTile>(panel)->text(), QStringLiteral("ID: ") + id);
        // The signed-in account has no phone or e-mail yet, so both binding rows offer "绑定"
        // instead of a value.
        QCOMPARE(
            test::shell::bindingValue(test::shell::bindingRow(panel, QStringLiteral("我的手机号"))),
            QStringLiteral("绑定"));
        QCOMPARE(
            test::shell::bindingValue(test::shell::bindingRow(panel, QStringLiteral("我的邮箱"))),
            QStringLiteral("绑定"));
        QCOMPARE(test::find<QPushButton>(panel, QStringLiteral("退出登录"))->text(),
                 QStringLiteral("退出登录"));

        // The ID goes to the clipboard; the menu stays.
        QTest::mouseClick(test::find<UserIdTile>(panel), Qt::LeftButton);
        // copied collects every clipboard write, so a single entry proves one click copies the ID
        // once and nothing else.
        QCOMPARE(p.c.clipboard->copied, QStringList{id});
        QCOMPARE(p.toast(), QStringLiteral("用户ID已复制"));
        QVERIFY(p.menu()->isOpen());

        // A second press on the button closes it; Esc too.
        QTest::mouseClick(trigger, Qt::LeftButton);
        QVERIFY(!p.menu()->isOpen());
        QTest::mouseClick(trigger, Qt::LeftButton);
        QVERIFY(p.menu()->isOpen());
        // Esc goes to whichever widget holds focus inside the open menu, not to the trigger.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!p.menu()->isOpen());
        QCOMPARE(QApplication::focusWidget(), trigger);  // back where it came from

        // A press outside closes it and still operates what it pressed.
        QTest::mouseClick(trigger, Qt::LeftButton);
        QVERIFY(p.menu()->isOpen());
        auto* shell = qobject_cast<MainShell*>(test::shell::navigatorOf(*p.app)->currentWidget());
        // Sidebar item 1 leads to "/my-scripts". The same click must both close the menu and
        // navigate.
        QTest::mouseClick(test::shell::sidebarOf(shell)->item(1), Qt::LeftButton);
        QVERIFY(!p.menu()->isOpen());
        QTRY_COMPARE(test::shell::navigatorOf(*p.app)->currentRouteName(),
                     QStringLiteral("/my-scripts"));
    }

    // A row closes the menu and opens its dialog; cancelling it refreshes nothing.
    void bindingRows() {
        Profile p;
        QTest::mouseClick(test::shell::topBarButton(p.topBar(), QStringLiteral("个人中心")),
                          Qt::LeftButton);
        // Emptied after the menu opens, so the request check below counts only what happens once
        // the dialog is cancelled.
        p.c.f.service->clearRequests();
        QTest::mouseClick(test::shell::bindingRow(test::shell::profilePanel(p.app.get()),
                                                  QStringLiteral("我的邮箱")),
                          Qt::LeftButton);
        QVERIFY(!p.menu()->isOpen());
        VerificationCodeDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = p.app->findChild<VerificationCodeDialog*>()));
        QCOMPARE(dialog->card()->accessibleName(), QStringLiteral("绑定邮箱"));
        dialog->reject();
        QTRY_VERIFY(!p.app->findChild<VerificationCodeDialog*>());
        // Gives any refresh request a moment to go out before asserting that none was sent.
        QTest::qWait(50);
        QVERIFY(p.c.f.service->requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/users/me"))
                    .isEmpty());

        // A bound number and address, bound on the service, shown masked after a refresh.
        const auto users = p.c.container.read(userApiServiceProvider);
        const auto captchas = p.c.container.read(captchaApiServiceProvider);
        // Binds the number first, then the address, straight through the API services and not
        // through the UI. Each send gets its own captcha, answered with the service's answer for
        // that id.
        for (const bool phone : {true, false}) {
            const auto captcha = await(captchas->getCaptcha());
            QVERIFY(captcha.isSuccess());
            const CaptchaAnswer answer{captcha.value().captchaId,
                                       p.c.f.service->captchaAnswer(captcha.value().captchaId)};
            const QString target =
                phone ? QStringLiteral("+8613800138000") : QStringLiteral("player@example.com");
            QVERIFY(await(phone ? users->sendPhoneCode(answer, target)
                                : users->sendEmailCode(answer, target))
                        .isSuccess());
            // The code is looked up by the target exactly as it was sent, "+86" prefix included
            // for the phone.
            const QString code = p.c.f.service->lastCodeSentTo(target);
            QVERIFY(await(phone ? users->bindPhone(target, code) : users->bindEmail(target, code))
                        .isSuccess());
        }
        // Bindings made behind the UI's back reach the menu only after the user info is reloaded.
        await(p.auth()->refreshUserInfo());
        QTest::mouseClick(test::shell::topBarButton(p.topBar(), QStringLiteral("个人中心")),
                          Qt::LeftButton);
        QCOMPARE(test::shell::bindingValue(test::shell::bindingRow(
                     test::shell::profilePanel(p.app.get()), QStringLiteral("我的手机号"))),
                 QStringLiteral("138****8000"));
        QCOMPARE(test::shell::bindingValue(test::shell::bindingRow(
                     test::shell::profilePanel(p.app.get()), QStringLiteral("我的邮箱"))),
                 QStringLiteral("pla***@example.com"));
        // A bound number cannot be changed here: the row only closes the menu.
        QTest::mouseClick(test::shell::bindingRow(test::shell::profilePanel(p.app.get()),
                                                  QStringLiteral("我的手机号")),
                          Qt::LeftButton);
        QVERIFY(!p.menu()->isOpen());
        // Waits briefly so that a dialog opened late would also be caught by the next check.
        QTest::qWait(50);
        QVERIFY(!p.app->findChild<VerificationCodeDialog*>());
        // With an e-mail the row changes it: the unbind dialog comes first.
        QTest::mouseClick(test::shell::topBarButton(p.topBar(), QStringLiteral("个人中心")),
                          Qt::LeftButton);
        QTest::mouseClick(test::shell::bindingRow(test::shell::profilePanel(p.app.get()),
                                                  QStringLiteral("我的邮箱")),
                          Qt::LeftButton);
        UnbindEmailDialog* unbind = nullptr;
        QTRY_VERIFY((unbind = p.app->findChild<UnbindEmailDialog*>()));
        // The unbind prompt repeats the masked address, not the full one.
        QCOMPARE(test::find<QLabel>(unbind, QStringLiteral("accountDialogSubtitle"))->text(),
                 QStringLiteral("请输入密码以确认解绑当前邮箱 pla***@example.com"));
        unbind->reject();
        QTRY_VERIFY(!p.app->findChild<UnbindEmailDialog*>());
    }

    // "退出登录" in the menu: closed first, then the confirmation; 取消, Esc, 确定.
    void logoutFromTheMenu() {
        Profile p;
        // All three answers run on one sign-in. "ok" must come last, because after it no shell
        // page remains whose top bar could reopen the menu.
        for (const QString& answer :
             {QStringLiteral("cancel"), QStringLiteral("esc"), QStringLiteral("ok")}) {
            QTest::mouseClick(test::shell::topBarButton(p.topBar(), QStringLiteral("个人中心")),
                              Qt::LeftButton);
            QTest::mouseClick(test::find<QPushButton>(test::shell::profilePanel(p.app.get()),
                                                      QStringLiteral("退出登录")),
                              Qt::LeftButton);
            QVERIFY(!p.menu()->isOpen());
            ConfirmDialog* confirm = nullptr;
            // Waits until the confirmation exists and has finished opening, not just until it is
            // created.
            QTRY_VERIFY((confirm = p.app->findChild<ConfirmDialog*>()) && confirm->isOpen());
            QCOMPARE(test::dialogTitleOf(confirm)->text(), QStringLiteral("退出登录"));
            QVERIFY(confirm->findChild<QLabel*>(QStringLiteral("dialogBody")));
            QCOMPARE(confirm->findChild<QLabel*>(QStringLiteral("dialogBody"))->text(),
                     QStringLiteral("确定要退出登录吗？"));
            if (answer == QLatin1String("cancel"))
                QTest::mouseClick(test::find<QPushButton>(confirm, QStringLiteral("取消")),
                                  Qt::LeftButton);
            else if (answer == QLatin1String("esc"))
                QTest::keyClick(confirm, Qt::Key_Escape);
            else
                QTest::mouseClick(test::find<QPushButton>(confirm, QStringLiteral("确定")),
                                  Qt::LeftButton);
            QTRY_VERIFY(!p.app->findChild<ConfirmDialog*>());
            // For "取消" and Esc, waits briefly and then checks that nothing changed: still signed
            // in and still on the catalog.
            if (answer != QLatin1String("ok")) {
                QTest::qWait(50);
                QVERIFY(p.auth()->state().user.has_value());
                QCOMPARE(test::shell::navigatorOf(*p.app)->currentRouteName(),
                         QStringLiteral("/scripts"));
            }
        }
        QTRY_COMPARE(test::shell::navigatorOf(*p.app)->currentRouteName(), QStringLiteral("/"));
        // Only "/" is left on the stack after logout, so going back cannot return to a signed-in
        // page.
        QCOMPARE(test::shell::navigatorOf(*p.app)->routeNames(), QStringList{QStringLiteral("/")});
        QVERIFY(!p.auth()->state().user.has_value());
    }

    void profilePage() {
        Profile p;
        // Goes to the page directly through the navigator, without any sidebar click.
        test::shell::navigatorOf(*p.app)->replace(QStringLiteral("/profile"));
        auto* page = qobject_cast<ProfilePage*>(test::shell::navigatorOf(*p.app)->currentWidget());
        QVERIFY(page);
        QCOMPARE(test::profileNameOf(page), kUser);
        QCOMPARE(test::profileIdOf(page), QStringLiteral("ID: ") + p.auth()->state().user->id);
        // The page's own sidebar keeps index 0 selected.
        QCOMPARE(test::shell::sidebarOf(page)->selectedIndex(), 0);
        // Both entries show the same placeholder toast and open nothing.
        for (const QString& title : {QStringLiteral("设置"), QStringLiteral("帮助与反馈")}) {
            QTest::mouseClick(test::entryOf(page, title), Qt::LeftButton);
            QCOMPARE(p.toast(), QStringLiteral("功能开发中..."));
        }
        // "关于": the version dialog.
        QTest::mouseClick(test::entryOf(page, QStringLiteral("关于")), Qt::LeftButton);
        VersionDialog* version = nullptr;
        QTRY_VERIFY((version = p.app->findChild<VersionDialog*>()));
        // Only the prefix is checked; the version number itself is not.
        QVERIFY(test::update::versionText(version).startsWith(QStringLiteral("版本 ")));
        QTest::mouseClick(test::update::okButton(version), Qt::LeftButton);
        QTRY_VERIFY(!p.app->findChild<VersionDialog*>());

        // Its own logout: 取消 keeps the user; 确定 returns to the login page.
        QTest::mouseClick(test::logoutButtonOf(page), Qt::LeftButton);
        ConfirmDialog* confirm = nullptr;
        QTRY_VERIFY((confirm = p.app->findChild<ConfirmDialog*>()));
        QTest::mouseClick(test::find<QPushButton>(confirm, QStringLiteral("取消")), Qt::LeftButton);
        QTRY_VERIFY(!p.app->findChild<ConfirmDialog*>());
        QVERIFY(p.auth()->state().user.has_value());
        QTest::mouseClick(test::logoutButtonOf(page), Qt::LeftButton);
        QTRY_VERIFY((confirm = p.app->findChild<ConfirmDialog*>()));
        QTest::mouseClick(test::find<QPushButton>(confirm, QStringLiteral("确定")), Qt::LeftButton);
        QTRY_COMPARE(test::shell::navigatorOf(*p.app)->currentRouteName(), QStringLiteral("/"));
        QVERIFY(!p.auth()->state().user.has_value());
    }

    // Nobody signed in: "用户", no ID line, and "-" on the page.
    void nobody() {
        // A fixture with no sign-in at all; root() hands back the window it owns, so no pointer is
        // kept.
        test::ClientFixture c;
        MyApp& app = c.root();
        app.show();
        // The profile route opens even with nobody signed in.
        test::shell::navigatorOf(app)->replace(QStringLiteral("/profile"));
        auto* page = qobject_cast<ProfilePage*>(test::shell::navigatorOf(app)->currentWidget());
        QCOMPARE(test::profileNameOf(page), QStringLiteral("用户"));
        QCOMPARE(test::profileIdOf(page), QStringLiteral("ID: -"));
        QTest::mouseClick(test::shell::topBarButton(page, QStringLiteral("个人中心")),
                          Qt::LeftButton);
        ProfileMenuContent* panel = test::shell::profilePanel(page);
        QCOMPARE(test::find<QLabel>(panel, QStringLiteral("profileName"))->text(),
                 QStringLiteral("用户"));
        // Without a user the ID tile is left out entirely, not shown empty.
        QVERIFY(test::findAll<UserIdTile>(panel).isEmpty());
    }
};

// QTEST_MAIN creates the QApplication and runs the private slots in declaration order. The moc
// include is needed because the Q_OBJECT class lives in this .cpp file.
QTEST_MAIN(TestProfile)
#include "tst_profile.moc"

// No secret outside the protected store: a whole session — registration, sign-in with "记住密码"
// and "自动登录", an assistant downloaded and started, a verification code sent and used, the
// tokens renewed, the diagnostics copied and exported, sign-out — and then every file the client
// wrote (its log file among them), the clipboard and everything it printed, searched for the
// password, its MD5, the tokens before and after the renewal, the code and the captcha answer;
// the log and the diagnostics also for the whole phone number and the account name.

#include <QCheckBox>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <cctype>

#include "account/account_code_flow.h"
#include "app_logger.h"
#include "auth/auth_provider.h"
#include "card_page_parts.h"
#include "client_fixture.h"
#include "controls/action_button.h"
#include "controls/app_text_field.h"
#include "controls/card_grid_view.h"
#include "dialogs/diagnostics_dialog.h"
#include "dialogs/save_file_chooser.h"
#include "infrastructure_providers.h"
#include "log_file.h"
#include "pages/cards/script_grid_model.h"
#include "pages/catalog/script_list_page.h"
#include "pages/catalog/tool_card.h"
#include "pages/library/my_assist_card.h"
#include "pages/library/my_script_page.h"
#include "pages/sign_in/auth_forms.h"
#include "pages/sign_in/login_page.h"
#include "preference_keys.h"
#include "root/my_app.h"
#include "services/api_client.h"
#include "services/token_manager.h"
#include "services/user_api_service.h"
#include "shell/main_shell.h"
#include "shell/navigator.h"
#include "shell/navigator_service.h"
#include "shell/sidebar.h"
#include "shell/top_bar.h"
#include "shell_parts.h"
#include "sign_in_parts.h"
#include "theme/app_theme.h"

using namespace tarnwick;
using namespace tarnwick::test::sign_in;
using test::await;

namespace {
const QString kUser = QStringLiteral("secret01");
const QString kPassword = QStringLiteral("Pa55word-Unique-7731");
const QString kPhone = QStringLiteral("13912345678");

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every spelling of a secret that could betray it.
QList<QByteArray> spellings(const QString& secret) {
    const QByteArray utf8 = secret.toUtf8();
    return {
        utf8, utf8.toBase64(),
        QByteArray::fromRawData(reinterpret_cast<const char*>(secret.utf16()), secret.size() * 2)};
}

// Whether `bytes` hold `form`. A short secret of digits only (a captcha answer, a code) counts
// where it stands alone, not inside a longer run of letters and digits: the store's time stamps
// and digests hold every four digits now and then.
bool holds(const QByteArray& bytes, const QByteArray& form) {
    const bool digits = !form.isEmpty() && std::all_of(form.begin(), form.end(), [](char ch) {
        return ch >= '0' && ch <= '9';
    });
    if (!digits) return bytes.contains(form);
    const auto word = [](char ch) { return std::isalnum(static_cast<unsigned char>(ch)) != 0; };
    for (qsizetype at = bytes.indexOf(form); at >= 0; at = bytes.indexOf(form, at + 1)) {
        const qsizetype end = at + form.size();
        if ((at == 0 || !word(bytes[at - 1])) && (end >= bytes.size() || !word(bytes[end])))
            return true;
    }
    return false;
}
}  // namespace

class TestSecrets : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { qApp->setStyleSheet(AppTheme::lightTheme()); }

    void noSecretOutsideTheProtectedStore() {
        test::LogRecorder log;
        QString access, refresh;
        {
            test::ClientFixture c;
            const QString logFolder = c.dir.filePath(QStringLiteral("logs"));
            const test::LogFileScope logScope(logFolder);
            const QString exported = c.dir.filePath(QStringLiteral("diagnostics.txt"));
            const auto chooser = std::make_shared<test::ChosenSavePath>();
            chooser->path = exported;
            c.container.overrideWithValue<SaveFileChooser>(saveFileChooserProvider, chooser);
            c.f.registerAccount(kUser, kPassword);
            if (!NavigatorService::instance().hasNavigatorKey())
                NavigatorService::instance().setNavigatorKey(NavigatorService::navigatorKey());
            MyApp app(c.container, NavigatorService::navigatorKey());
            app.resize(1000, 700);
            app.show();
            auto* login = qobject_cast<LoginPage*>(test::shell::navigatorOf(app)->currentWidget());
            QVERIFY(login);
            QTest::keyClicks(usernameField(loginForm(login))->lineEdit(), kUser);
            QTest::keyClicks(passwordField(loginForm(login))->lineEdit(), kPassword);
            QTest::mouseClick(rememberBox(loginForm(login)), Qt::LeftButton);
            QTest::mouseClick(autoLoginBox(loginForm(login)), Qt::LeftButton);
            QTest::mouseClick(loginButton(loginForm(login)), Qt::LeftButton);
            QTRY_COMPARE(test::shell::navigatorOf(app)->currentRouteName(),
                         QStringLiteral("/scripts"));
            access = await(c.graph.tokenManager->getAccessToken()).value_or(QString());
            refresh = await(c.graph.tokenManager->getRefreshToken()).value_or(QString());
            QVERIFY(access.size() >= 16 && refresh.size() >= 16);
            const auto saved = await(c.authRepository->getSavedCredentials());
            QVERIFY(saved && saved->rememberMe && saved->autoLogin);

            // An assistant into the library, downloaded, verified and started.
            auto* catalog =
                qobject_cast<ScriptListPage*>(test::shell::navigatorOf(app)->currentWidget());
            QTRY_COMPARE(test::shownViewOf(catalog), ScriptListPage::View::Grid);
            auto* card = static_cast<ToolCard*>(test::gridOf(catalog)->cardFor(0));
            QTest::mouseClick(test::cardButtonOf(card), Qt::LeftButton);
            QTRY_COMPARE(test::cardButtonOf(card)->text(), QStringLiteral("查看我的辅助"));
            QTest::mouseClick(test::shell::sidebarOf(catalog)->item(1), Qt::LeftButton);
            QTRY_COMPARE(test::shell::navigatorOf(app)->currentRouteName(),
                         QStringLiteral("/my-scripts"));
            auto* library =
                qobject_cast<MyScriptPage*>(test::shell::navigatorOf(app)->currentWidget());
            QTRY_COMPARE(test::modelOf(library)->rowCount(), 1);
            MyAssistCard* first =
                test::libraryCardOf(library, test::modelOf(library)->script(0).id);
            QTest::mouseClick(test::downloadButtonOf(first), Qt::LeftButton);
            QTRY_COMPARE(c.processes->started.size(), 1);
            QTRY_COMPARE(first->state(), MyAssistCard::State::ready);

            // A code sent to a phone (with the captcha's answer) and used to bind it.
            QString captchaAnswer, code;
            {
                auto [flow, watching] = c.container.watch(contactCodeFlowProvider);
                const auto users = c.container.read(userApiServiceProvider);
                await(flow->loadCaptcha());
                QVERIFY(flow->state().captchaId);
                captchaAnswer = c.f.service->captchaAnswer(*flow->state().captchaId);
                const AccountCodeFlow::CodeSender send = [users](QString contact,
                                                                 CaptchaAnswer captcha) {
                    return users->sendPhoneCode(std::move(captcha), std::move(contact));
                };
                const CodeRequest request{ContactKind::phone, kPhone, captchaAnswer};
                QCOMPARE(await(flow->sendCode(request, send)), AccountCodeFlow::SendOutcome::sent);
                code = c.f.service->lastCodeSentTo(QStringLiteral("+86") + kPhone);
                QCOMPARE(code.size(), 6);
                QVERIFY(await(users->bindPhone(QStringLiteral("+86") + kPhone, code)).isSuccess());
                flow->end();
            }
            QVERIFY(captchaAnswer.size() >= 4);

            // The tokens renewed: the new pair is as secret as the old.
            QVERIFY(await(c.graph.apiClient->_refreshTokenWithLock()));
            const QString renewedAccess =
                await(c.graph.tokenManager->getAccessToken()).value_or(QString());
            const QString renewedRefresh =
                await(c.graph.tokenManager->getRefreshToken()).value_or(QString());
            QVERIFY(renewedAccess.size() >= 16 && renewedAccess != access);

            // The diagnostics, copied and exported as the user would send them.
            auto* diagnostics = new DiagnosticsDialog(&app, c.container);
            diagnostics->open();
            QTRY_VERIFY(diagnostics->summaryText().contains(QStringLiteral("安全存储: 正常")));
            QTest::mouseClick(test::find<QPushButton>(diagnostics, QStringLiteral("复制诊断信息")),
                              Qt::LeftButton);
            QCOMPARE(c.clipboard->copied.size(), 1);
            QTest::mouseClick(test::find<QPushButton>(diagnostics, QStringLiteral("导出诊断文件")),
                              Qt::LeftButton);
            QTRY_VERIFY(QFile::exists(exported));
            diagnostics->reject();

            // Signed out from the top bar's profile menu, confirmed.
            QVERIFY(test::shell::signOutThroughTheMenu(library));
            QTRY_COMPARE(test::shell::navigatorOf(app)->currentRouteName(), QStringLiteral("/"));

            // Everything the client wrote: preferences, assistants, launch scripts, temporary
            // files; and what it printed.
            const QString printed = log.text();
            QStringList searched;
            QList<QPair<QString, QByteArray>> places{
                {QStringLiteral("log"), printed.toUtf8()},
                {QStringLiteral("clipboard"), c.clipboard->copied.join(u'\n').toUtf8()}};
            AppLogger::file()->flush();
            QDirIterator files(c.dir.path(), QDir::Files | QDir::Hidden | QDir::System,
                               QDirIterator::Subdirectories);
            while (files.hasNext()) {
                const QString path = files.next();
                QFile file(path);
                QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
                places.append({path, file.readAll()});
            }
            const QByteArray md5 =
                QCryptographicHash::hash(kPassword.toUtf8(), QCryptographicHash::Md5).toHex();
            const QList<QPair<QString, QList<QByteArray>>> secrets{
                {QStringLiteral("password"), spellings(kPassword)},
                {QStringLiteral("MD5"), {md5, md5.toUpper()}},
                {QStringLiteral("access token"), spellings(access)},
                {QStringLiteral("refresh token"), spellings(refresh)},
                {QStringLiteral("renewed access token"), spellings(renewedAccess)},
                {QStringLiteral("renewed refresh token"), spellings(renewedRefresh)},
                {QStringLiteral("verification code"), spellings(code)},
                {QStringLiteral("captcha answer"), spellings(captchaAnswer)}};
            // What the log and the diagnostics must not name in full either.
            const QList<QPair<QString, QList<QByteArray>>> personal{
                {QStringLiteral("phone number"), spellings(kPhone)},
                {QStringLiteral("account name"), spellings(kUser)}};
            const auto logOrDiagnostics = [&](const QString& where) {
                return where == QStringLiteral("clipboard") || where == exported ||
                       where.startsWith(logFolder);
            };
            for (const auto& [where, bytes] : places) {
                searched << QDir(c.dir.path()).relativeFilePath(where);
                for (const auto& [what, forms] : secrets)
                    for (const QByteArray& form : forms)
                        QVERIFY2(!holds(bytes, form),
                                 qPrintable(what + QStringLiteral(" in ") + where));
                if (logOrDiagnostics(where))
                    for (const auto& [what, forms] : personal)
                        for (const QByteArray& form : forms)
                            QVERIFY2(!bytes.contains(form),
                                     qPrintable(what + QStringLiteral(" in ") + where));
            }
            // The log file and the export were there and read, and the log holds the events.
            const QString logPath = QDir(logFolder).filePath(LogFile::fileName());
            QVERIFY2(searched.contains(QDir(c.dir.path()).relativeFilePath(logPath)),
                     qPrintable(searched.join(u' ')));
            QVERIFY(searched.contains(QStringLiteral("diagnostics.txt")));
            const QString logText = QString::fromUtf8(readAll(logPath));
            for (const QString& event :
                 {QStringLiteral("[INFO] 登录成功 (账号 s***1)"),
                  QStringLiteral("[INFO] 下载完成: 辅助 "), QStringLiteral("[INFO] 校验通过: "),
                  QStringLiteral("[INFO] 辅助已启动: "),
                  QStringLiteral("[INFO] 发送验证码成功 (手机 139****5678)"),
                  QStringLiteral("[INFO] 登录凭据已续期")})
                QVERIFY2(logText.contains(event), qPrintable(event + u'\n' + logText));
            const QString exportText = QString::fromUtf8(readAll(exported));
            QVERIFY(exportText.contains(QStringLiteral("==== 日志文件 tarnwick.log ====")));
            QVERIFY(exportText.contains(QStringLiteral("登录凭据已续期")));
            QVERIFY(exportText.contains(QStringLiteral("current_username=***（已隐藏）")));
            // And the search would see a secret that reached the log: one planted is found.
            AppLogger::event(QStringLiteral("planted ") + code);
            AppLogger::file()->flush();
            QVERIFY(holds(readAll(logPath), code.toUtf8()));
            // The places are real: the preferences, the assistant and its launch script exist.
            QVERIFY2(searched.size() >= 3, qPrintable(searched.join(u' ')));
            QVERIFY(searched.contains(QStringLiteral("preferences.ini")));
            // And the search reads what is there: the preferences hold the device identity.
            QVERIFY(std::any_of(places.begin(), places.end(), [](const auto& place) {
                return place.first.endsWith(QStringLiteral("preferences.ini")) &&
                       place.second.contains(PreferenceKeys::deviceId.key);
            }));
            qInfo("searched: %s", qPrintable(searched.join(QStringLiteral(", "))));
        }
    }
};

QTEST_MAIN(TestSecrets)
#include "tst_secrets.moc"

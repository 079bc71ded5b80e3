// No secret outside the protected store: a whole session — registration, sign-in with "记住密码"
// and "自动登录", an assistant downloaded and started, sign-out — and then every file the client
// wrote and everything it printed, searched for the password, its MD5 and both tokens.

#include <QCheckBox>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <algorithm>

#include "auth/auth_provider.h"
#include "client_fixture.h"
#include "controls/action_button.h"
#include "controls/app_text_field.h"
#include "controls/card_grid_view.h"
#include "pages/auth_forms.h"
#include "pages/login_page.h"
#include "pages/my_assist_card.h"
#include "pages/my_script_page.h"
#include "pages/script_grid_model.h"
#include "pages/script_list_page.h"
#include "pages/tool_card.h"
#include "preference_keys.h"
#include "routes/my_app.h"
#include "services/token_manager.h"
#include "shell/main_shell.h"
#include "shell/navigator.h"
#include "shell/navigator_service.h"
#include "shell/sidebar.h"
#include "shell/top_bar.h"
#include "theme/app_theme.h"

using namespace tarnwick;
using test::await;

namespace {
const QString kUser = QStringLiteral("secret01");
const QString kPassword = QStringLiteral("Pa55word-Unique-7731");

// Every spelling of a secret that could betray it.
QList<QByteArray> spellings(const QString& secret) {
    const QByteArray utf8 = secret.toUtf8();
    return {
        utf8, utf8.toBase64(),
        QByteArray::fromRawData(reinterpret_cast<const char*>(secret.utf16()), secret.size() * 2)};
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
            c.f.registerAccount(kUser, kPassword);
            if (!NavigatorService::instance().hasNavigatorKey())
                NavigatorService::instance().setNavigatorKey(NavigatorService::navigatorKey());
            MyApp app(c.container, NavigatorService::navigatorKey());
            app.resize(1000, 700);
            app.show();
            auto* login = qobject_cast<LoginPage*>(app.navigator()->currentWidget());
            QVERIFY(login);
            QTest::keyClicks(login->form()->usernameField()->lineEdit(), kUser);
            QTest::keyClicks(login->form()->passwordField()->lineEdit(), kPassword);
            QTest::mouseClick(login->form()->rememberBox(), Qt::LeftButton);
            QTest::mouseClick(login->form()->autoLoginBox(), Qt::LeftButton);
            QTest::mouseClick(login->form()->loginButton(), Qt::LeftButton);
            QTRY_COMPARE(app.navigator()->currentRouteName(), QStringLiteral("/scripts"));
            access = await(c.graph.tokenManager->getAccessToken()).value_or(QString());
            refresh = await(c.graph.tokenManager->getRefreshToken()).value_or(QString());
            QVERIFY(access.size() >= 16 && refresh.size() >= 16);
            const auto saved = await(c.authRepository->getSavedCredentials());
            QVERIFY(saved && saved->rememberMe && saved->autoLogin);

            // An assistant into the library, downloaded, verified and started.
            auto* catalog = qobject_cast<ScriptListPage*>(app.navigator()->currentWidget());
            QTRY_COMPARE(catalog->shownView(), ScriptListPage::View::Grid);
            auto* card = static_cast<ToolCard*>(catalog->grid()->cardFor(0));
            QTest::mouseClick(card->actions()->button(), Qt::LeftButton);
            QTRY_COMPARE(card->actions()->button()->text(), QStringLiteral("查看我的辅助"));
            QTest::mouseClick(catalog->sidebar()->item(1), Qt::LeftButton);
            QTRY_COMPARE(app.navigator()->currentRouteName(), QStringLiteral("/my-scripts"));
            auto* library = qobject_cast<MyScriptPage*>(app.navigator()->currentWidget());
            QTRY_COMPARE(library->model()->rowCount(), 1);
            MyAssistCard* first = library->cardFor(library->model()->script(0).id);
            QTest::mouseClick(first->downloadButton(), Qt::LeftButton);
            QTRY_COMPARE(c.processes->started.size(), 1);
            QTRY_COMPARE(first->state(), MyAssistCard::State::ready);

            // Signed out from the top bar, as the profile menu does after its confirmation.
            await(library->topBar()->signOut());
            QTRY_COMPARE(app.navigator()->currentRouteName(), QStringLiteral("/"));

            // Everything the client wrote: preferences, assistants, launch scripts, temporary
            // files; and what it printed.
            const QString printed = log.text();
            QStringList searched;
            QList<QPair<QString, QByteArray>> places{{QStringLiteral("log"), printed.toUtf8()}};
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
                {QStringLiteral("refresh token"), spellings(refresh)}};
            for (const auto& [where, bytes] : places) {
                searched << QDir(c.dir.path()).relativeFilePath(where);
                for (const auto& [what, forms] : secrets)
                    for (const QByteArray& form : forms)
                        QVERIFY2(!bytes.contains(form),
                                 qPrintable(what + QStringLiteral(" in ") + where));
            }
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

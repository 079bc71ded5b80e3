/*
 * Builds the login page around an AuthScaffold whose content is a LoginForm, and passes notices
 * and restarts on to that form. After construction, a detached task reads the saved credentials
 * and fills the form with them. If automatic sign-in was saved, the task waits kAutoLoginDelayMs
 * and then runs the form's auto-login. The auth provider is watched so that a stale error can be
 * cleared when the page opens and on each resize.
 */
#include "pages/sign_in/login_page.h"

#include <QCoroTimer>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <chrono>

#include "auth/auth_provider.h"
#include "detached_task.h"
#include "pages/sign_in/auth_scaffold.h"
#include "pages/sign_in/login_form.h"

namespace tarnwick {

LoginPage::LoginPage(ProviderContainer& container, QWidget* parent) : QWidget(parent) {
    _auth = Watched(container, authProvider);
    // The factory also records the form in _form, which showNotice, restartWith and the
    // first-shown callback use.
    _scaffold = new AuthScaffold(
        [this, &container](QWidget* host) { return _form = new LoginForm(container, host); },
        {40, 32, 16, 480}, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_scaffold);
    // A stale error goes when the page opens and whenever the window is resized.
    QTimer::singleShot(0, this, [this] { _auth->clearError(); });
    _scaffold->setOnResized([this] { _auth->clearError(); });
    _scaffold->setOnFirstShown([this] { _form->focusFirstInput(); });
    startDetached(_loadSavedCredentials(), QStringLiteral("读取保存的登录信息失败"));
}

void LoginPage::showNotice(const QString& notice, const QString& username) {
    _form->showNotice(notice, username);
}

void LoginPage::restartWith(const QString& username, const QString& notice) {
    _form->restartWith(username, notice);
}

QCoro::Task<> LoginPage::_loadSavedCredentials() {
    // The guard lets each step after an await check whether the page was destroyed in the
    // meantime, while the shared auth handle is held for the call itself.
    QPointer<LoginPage> self(this);
    const auto auth = _auth.shared();
    const std::optional<Credentials> saved = co_await auth->getSavedCredentials();
    if (!saved || !self) co_return;
    _form->initCredentials(saved->username, saved->password, saved->rememberMe, saved->autoLogin);
    if (!saved->autoLogin) co_return;
    // The page may be gone after the delay, so self is checked again before the form is touched.
    co_await QCoro::sleepFor(std::chrono::milliseconds(kAutoLoginDelayMs));
    if (!self) co_return;
    co_await self->_form->handleAutoLogin();
}

}  // namespace tarnwick

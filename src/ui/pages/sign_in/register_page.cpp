#include "pages/sign_in/register_page.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "auth/auth_provider.h"
#include "config/system_config_notifier.h"
#include "detached_task.h"
#include "dialogs/settings_dialog.h"
#include "infrastructure_providers.h"
#include "pages/sign_in/auth_scaffold.h"
#include "pages/sign_in/login_page.h"
#include "pages/sign_in/register_form.h"
#include "platform/url_opener.h"
#include "shell/navigator.h"
#include "shell/window_state_listener.h"
#include "validators.h"

namespace tarnwick {

RegisterPage::RegisterPage(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), _container(container) {
    _auth = Watched(container, authProvider);
    // The configuration is asked for as the page opens, so the policy links find it loaded.
    _config = Watched(container, systemConfigProvider);

    _scaffold = new AuthScaffold([this](QWidget* host) { return _form = new RegisterForm(host); },
                                 {0, 24, 0, 0}, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_scaffold);

    connect(_form, &RegisterForm::registerPressed, this,
            [this] { startDetached(handleRegister(), QStringLiteral("注册失败")); });
    connect(_form, &RegisterForm::termsAcceptedChanged, this, [this](bool accepted) {
        _termsAccepted = accepted;
        rebuild();
    });
    connect(_form, &RegisterForm::showPasswordChanged, this, [this](bool shown) {
        _showPassword = shown;
        rebuild();
    });
    connect(_form, &RegisterForm::showConfirmPasswordChanged, this, [this](bool shown) {
        _showConfirmPassword = shown;
        rebuild();
    });
    connect(_form, &RegisterForm::goToLogin, this, [this] {
        if (Navigator* navigator = Navigator::of(this)) navigator->replace(QStringLiteral("/"));
    });
    connect(_form, &RegisterForm::policyLinkActivated, this, [this](const QString& which) {
        if (which == QLatin1String("agreement"))
            launchConfigUrl(QStringLiteral("system.user_agreement"), QStringLiteral("用户协议"));
        else
            launchConfigUrl(QStringLiteral("system.privacy_policy"), QStringLiteral("隐私政策"));
    });
    connect(_form, &RegisterForm::inputChanged, this, [this] {
        rebuild();
        _auth->clearError();
    });
    connect(_auth.get(), &Auth::stateChanged, this, [this] { rebuild(); });
    // A stale error goes when the page opens and whenever the window is resized.
    QTimer::singleShot(0, this, [this] { _auth->clearError(); });
    _scaffold->setOnResized([this] { _auth->clearError(); });
    _scaffold->setOnFirstShown([this] { _form->focusFirstInput(); });
    rebuild();
}

bool RegisterPage::isFormValid() const {
    const QString password = _form->password();
    return Validators::validateUsername(_form->username()).isValid &&
           Validators::validatePassword(password).isValid &&
           Validators::validateConfirmation(password, _form->confirmation()).isValid &&
           _termsAccepted;
}

void RegisterPage::rebuild() {
    const AuthState& state = _auth->state();
    _form->setView({_termsAccepted, _showPassword, _showConfirmPassword,
                    state.status == AuthStatus::loading && _registering, state.errorMessage,
                    isFormValid()});
}

QCoro::Task<> RegisterPage::handleRegister() {
    if (!isFormValid()) co_return;
    QPointer<RegisterPage> self(this);
    const NewAccount account{_form->username().trimmed(), _form->password()};
    const auto auth = _auth.shared();  // kept alive across the await, whatever happens to the page
    // The navigator outlives the page: a registration that completes after the user left the
    // page still ends on the main frame, signed in, rather than silently on another page.
    const QPointer<Navigator> navigator = Navigator::of(this);
    _registering = true;
    const bool ok = co_await auth->registerUser(account);
    if (!self) {
        if (ok && navigator) {
            WindowStateListener::instance().setScope(QStringLiteral("main"));
            navigator->popUntilFirst();
            navigator->replace(QStringLiteral("/scripts"));
        }
        co_return;
    }
    _registering = false;
    rebuild();
    if (!ok) {
        // Registered, but the sign-in after it failed: the login page, with the name filled in.
        const QString message = auth->state().errorMessage.value_or(QString());
        if (Auth::isRegisteredWithoutSignIn(message)) returnToLogin(account.username, message);
        co_return;
    }
    WindowStateListener::instance().setScope(QStringLiteral("main"));
    if (Navigator* shown = Navigator::of(self)) shown->replace(QStringLiteral("/scripts"));
}

void RegisterPage::returnToLogin(const QString& username, const QString& message) {
    Navigator* navigator = Navigator::of(this);
    if (!navigator) return;
    // The login page this one was pushed over, else a new one in its place.
    const QStringList routes = navigator->routeNames();
    if (routes.size() > 1 && routes.at(routes.size() - 2) == QLatin1String("/"))
        navigator->pop();
    else
        navigator->replace(QStringLiteral("/"));
    if (auto* login = qobject_cast<LoginPage*>(navigator->currentWidget())) {
        login->restartWith(username, message);
    }
}

void RegisterPage::launchConfigUrl(const QString& key, const QString& label) {
    startDetached(openConfiguredDocument(this, _config.shared(), _container.read(urlOpenerProvider),
                                         key, label),
                  QStringLiteral("打开链接失败"));
}

}  // namespace tarnwick

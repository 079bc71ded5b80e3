#include "pages/sign_in/register_page.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "auth/auth_provider.h"
#include "config/system_config_notifier.h"
#include "controls/app_text_field.h"
#include "controls/error_banner.h"
#include "controls/spinner.h"
#include "controls/toast_helper.h"
#include "detached_task.h"
#include "dialogs/settings_dialog.h"
#include "infrastructure_providers.h"
#include "pages/sign_in/auth_forms.h"
#include "pages/sign_in/auth_scaffold.h"
#include "pages/sign_in/login_page.h"
#include "pages/sign_in/password_strength_indicator.h"
#include "platform/url_opener.h"
#include "shell/navigator.h"
#include "shell/window_state_listener.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "validators.h"

namespace tarnwick {

AppTextField* RegisterFields::buildUsernameField(QWidget* parent) {
    return new AppTextField({QStringLiteral("用户名"), QStringLiteral("请输入用户名"), false, false,
                             QStringLiteral("user"), false, true},
                            parent);
}

AppTextField* RegisterFields::buildPasswordField(QWidget* parent) {
    return new AppTextField({QStringLiteral("密码"), QStringLiteral("请输入密码"), true, true,
                             QStringLiteral("lock"), true, true},
                            parent);
}

AppTextField* RegisterFields::buildConfirmPasswordField(QWidget* parent) {
    return new AppTextField({QStringLiteral("确认密码"), QStringLiteral("请再次输入密码"), true,
                             true, QStringLiteral("lock"), true, true},
                            parent);
}

RegisterForm::RegisterForm(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("registerForm"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    addFormHeading(column, this, QStringLiteral("注册账号"),
                   QStringLiteral("创建你的塔恩维克账户"));
    column->addSpacing(28);

    _username = RegisterFields::buildUsernameField(this);
    column->addWidget(_username);
    column->addSpacing(16);
    _password = RegisterFields::buildPasswordField(this);
    column->addWidget(_password);
    _strength = new PasswordStrengthIndicator(this);
    _strength->hide();
    column->addWidget(_strength);
    column->addSpacing(16);
    _confirm = RegisterFields::buildConfirmPasswordField(this);
    column->addWidget(_confirm);
    column->addSpacing(16);

    auto* termsRow = new QHBoxLayout;
    termsRow->setSpacing(6);
    _terms = new QCheckBox(this);
    _terms->setObjectName(QStringLiteral("authCheckBox"));
    _terms->setCursor(Qt::PointingHandCursor);
    _terms->setAccessibleName(QStringLiteral("我已阅读并同意《用户协议》和《隐私政策》"));
    termsRow->addWidget(_terms, 0, Qt::AlignTop);
    // Only the box changes the flag; the words beside it carry the two links.
    _termsText = new QLabel(this);
    _termsText->setObjectName(QStringLiteral("termsText"));
    _termsText->setWordWrap(true);
    _termsText->setTextFormat(Qt::RichText);
    _termsText->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    _termsText->setFocusPolicy(Qt::StrongFocus);
    onThemeChange(_termsText, [this] {
        _termsText->setText(
            QStringLiteral(
                "我已阅读并同意<a href=\"agreement\" style=\"color:%1;text-decoration:none\">"
                "《用户协议》</a>和<a href=\"privacy\" "
                "style=\"color:%1;text-decoration:none\">《隐私政策》</a>")
                .arg(AppColors::primaryText.name()));
    });
    termsRow->addWidget(_termsText, 1);
    column->addLayout(termsRow);
    column->addSpacing(20);

    _banner = new ErrorBanner(QString(), this);
    _banner->hide();
    column->addWidget(_banner);

    _submit = new QPushButton(QStringLiteral("立即注册"), this);
    _submit->setObjectName(QStringLiteral("authSubmit"));
    _submit->setAccessibleName(QStringLiteral("立即注册"));
    _submit->setFixedHeight(48);
    _submit->setCursor(Qt::PointingHandCursor);
    _banner->keepInView(_submit);
    _spinner = new Spinner(20, 2, AppColors::onPrimary, _submit);
    _spinner->hide();
    column->addWidget(_submit);
    column->addSpacing(16);

    auto* links = new QHBoxLayout;
    links->setSpacing(0);
    links->addStretch(1);
    auto* haveAccount = new QLabel(QStringLiteral("已有账号？"), this);
    haveAccount->setObjectName(QStringLiteral("authHint"));
    links->addWidget(haveAccount);
    _loginLink = linkButton(QStringLiteral("立即登录"), this);
    links->addWidget(_loginLink);
    links->addStretch(1);
    column->addLayout(links);
    column->addStretch(1);

    connect(_submit, &QPushButton::clicked, this, &RegisterForm::registerPressed);
    connect(_terms, &QCheckBox::toggled, this, &RegisterForm::termsAcceptedChanged);
    connect(_password, &AppTextField::obscuredToggled, this,
            [this](bool obscured) { Q_EMIT showPasswordChanged(!obscured); });
    connect(_confirm, &AppTextField::obscuredToggled, this,
            [this](bool obscured) { Q_EMIT showConfirmPasswordChanged(!obscured); });
    connect(_loginLink, &QPushButton::clicked, this, &RegisterForm::goToLogin);
    connect(_termsText, &QLabel::linkActivated, this, &RegisterForm::policyLinkActivated);
    for (AppTextField* field : {_username, _password, _confirm})
        connect(field->lineEdit(), &QLineEdit::textChanged, this, &RegisterForm::inputChanged);
}

QString RegisterForm::username() const {
    return _username->text();
}
QString RegisterForm::password() const {
    return _password->text();
}
QString RegisterForm::confirmation() const {
    return _confirm->text();
}
void RegisterForm::focusFirstInput() {
    _username->setFocus();
}

void RegisterForm::setView(const View& view) {
    const QString username = _username->text();
    const QString password = _password->text();
    const QString confirm = _confirm->text();
    _username->setErrorText(
        !username.isEmpty() && !Validators::validateUsername(username).isValid
            ? std::optional<QString>(QStringLiteral("用户名必须是6-16位字母或数字"))
            : std::nullopt);
    _strength->setVisible(!password.isEmpty());
    _strength->setStrength(PasswordStrengthCalculator::calculate(password));
    // Only a mismatch shows while the repeat is being typed.
    _confirm->setErrorText(confirm.isEmpty()
                               ? std::nullopt
                               : Validators::validateConfirmation(password, confirm).errorMessage);
    if (_password->isObscured() == view.showPassword) _password->setObscured(!view.showPassword);
    if (_confirm->isObscured() == view.showConfirmPassword)
        _confirm->setObscured(!view.showConfirmPassword);
    if (_terms->isChecked() != view.termsAccepted) _terms->setChecked(view.termsAccepted);
    _banner->setMessage(view.errorMessage.value_or(QString()));
    _banner->setVisible(view.errorMessage.has_value());
    _submit->setEnabled(view.formValid && !view.isLoading);
    _submit->setText(view.isLoading ? QString() : QStringLiteral("立即注册"));
    _spinner->move((_submit->width() - _spinner->width()) / 2,
                   (_submit->height() - _spinner->height()) / 2);
    _spinner->setVisible(view.isLoading);
}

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

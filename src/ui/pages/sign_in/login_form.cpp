/*
 * Runs the sign-in form: username and password fields, the remember and auto-login boxes, an error
 * banner, a submit button with a spinner, and links to registration and password recovery.
 * Submitting first validates locally, then fetches this device's description, then awaits login on
 * the shared auth object. handleAutoLogin takes the same path but skips the fields.
 * refreshFromAuth redraws the button, the spinner and the banner from the auth state, _pending and
 * _notice, and it runs after each change to any of them. A successful sign-in made while the form
 * is still shown sets the window scope to main and sends the navigator to /scripts.
 */
#include "pages/sign_in/login_form.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "auth/auth_provider.h"
#include "controls/app_text_field.h"
#include "controls/error_banner.h"
#include "controls/spinner.h"
#include "detached_task.h"
#include "device_utils.h"
#include "dialogs/forgot_password_dialog.h"
#include "pages/sign_in/auth_forms.h"
#include "shell/navigator.h"
#include "shell/window_state_listener.h"
#include "validators.h"

namespace tarnwick {

LoginForm::LoginForm(ProviderContainer& container, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("loginForm"));
    setFocusPolicy(Qt::ClickFocus);  // holds the focus while the button is busy
    _auth = Watched(container, authProvider);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    addFormHeading(column, this, QStringLiteral("登录账号"),
                   QStringLiteral("欢迎回来，继续你的游戏之旅"));
    column->addSpacing(32);

    _username = new AppTextField({QStringLiteral("用户名"), QStringLiteral("请输入用户名"), false,
                                  false, QStringLiteral("user")},
                                 this);
    column->addWidget(_username);
    column->addSpacing(20);
    _password = new AppTextField(
        {QStringLiteral("密码"), QStringLiteral("请输入密码"), true, true, QStringLiteral("lock")},
        this);
    column->addWidget(_password);
    column->addSpacing(20);

    auto* rememberRow = new QHBoxLayout;
    rememberRow->setSpacing(0);
    _remember = new QCheckBox(QStringLiteral("记住密码"), this);
    _autoLogin = new QCheckBox(QStringLiteral("自动登录"), this);
    // Both boxes share one style name and the pointing cursor.
    for (QCheckBox* box : {_remember, _autoLogin}) {
        box->setObjectName(QStringLiteral("authCheckBox"));
        box->setCursor(Qt::PointingHandCursor);
    }
    rememberRow->addWidget(_remember);
    rememberRow->addSpacing(16);
    rememberRow->addWidget(_autoLogin);
    rememberRow->addStretch(1);
    column->addLayout(rememberRow);
    column->addSpacing(24);

    _banner = new ErrorBanner(QString(), this);
    column->addWidget(_banner);
    // The gap is a widget of its own so that it can be hidden together with the banner; a plain
    // spacing would stay.
    _bannerGap = new QWidget(this);
    _bannerGap->setFixedHeight(16);
    column->addWidget(_bannerGap);

    _loginButton = new QPushButton(this);
    _loginButton->setObjectName(QStringLiteral("authSubmit"));
    _loginButton->setAccessibleName(QStringLiteral("登录"));
    _loginButton->setFixedHeight(48);
    _loginButton->setCursor(Qt::PointingHandCursor);
    _banner->keepInView(_loginButton);
    // The spinner is a child of the button, so it is drawn over it; refreshFromAuth centres it and
    // shows it only while loading.
    _spinner = new Spinner(20, 2, AppColors::onPrimary, _loginButton);
    connect(_loginButton, &QPushButton::clicked, this,
            [this] { startDetached(handleLogin(), QStringLiteral("登录失败")); });
    column->addWidget(_loginButton);
    column->addSpacing(16);

    auto* links = new QHBoxLayout;
    links->setSpacing(0);
    auto* noAccount = new QLabel(QStringLiteral("还没有账号？"), this);
    noAccount->setObjectName(QStringLiteral("authHint"));
    links->addWidget(noAccount);
    _registerLink = linkButton(QStringLiteral("立即注册"), this);
    links->addWidget(_registerLink);
    links->addStretch(1);
    _forgotLink = linkButton(QStringLiteral("忘记密码？"), this);
    links->addWidget(_forgotLink);
    column->addLayout(links);
    column->addStretch(1);

    connect(_registerLink, &QPushButton::clicked, this, [this] {
        if (Navigator* navigator = Navigator::of(this))
            navigator->push(QStringLiteral("/register"));
    });
    // `container` is captured by reference, so it must outlive this form: the click can come at
    // any later time.
    connect(_forgotLink, &QPushButton::clicked, this, [this, &container] {
        startDetached(showForgotPasswordDialog(this, container), QStringLiteral("找回密码出错"));
    });

    connect(_username->lineEdit(), &QLineEdit::textChanged, this, [this] {
        // Any typing clears the auth error. A field's validation error, though, is cleared only by
        // typing in that field, and the other field's error stays.
        _auth->clearError();
        if (!_usernameError) return;
        _usernameError.reset();
        showErrors();
    });
    connect(_password->lineEdit(), &QLineEdit::textChanged, this, [this] {
        _auth->clearError();
        if (!_passwordError) return;
        _passwordError.reset();
        showErrors();
    });
    connect(_auth.get(), &Auth::stateChanged, this, [this] { refreshFromAuth(); });
    // Run once here so that the starting auth state shows before any signal arrives.
    refreshFromAuth();
}

void LoginForm::initCredentials(const QString& username, const QString& password, bool rememberMe,
                                bool autoLogin) {
    _username->setText(username);
    _password->setText(password);
    _remember->setChecked(rememberMe);
    _autoLogin->setChecked(autoLogin);
}

void LoginForm::refreshFromAuth() {
    const AuthState& state = _auth->state();
    // Busy only with this form's own request: one from another page shows there, not here.
    const bool loading = state.status == AuthStatus::loading && _pending;
    if (loading && _loginButton->hasFocus()) {
        // Disabling the focused button would hand the focus to the next control ("立即注册"),
        // where the next Space would go: the form holds it meanwhile and gives it back.
        _holdingFocus = true;
        setFocus(Qt::OtherFocusReason);
    }
    // While loading, the button is off, which blocks a second submit.
    _loginButton->setEnabled(!loading);
    if (!loading && _holdingFocus) {
        _holdingFocus = false;
        // The focus goes back to the button only if the form still holds it; if the user clicked
        // elsewhere meanwhile, it stays there.
        if (hasFocus()) _loginButton->setFocus(Qt::OtherFocusReason);
    }
    // Emptied while loading so that the spinner alone shows on the button.
    _loginButton->setText(loading ? QString() : QStringLiteral("登 录"));
    // Re-centred on each refresh, since the button's size may have changed. A 300 × 48 button and
    // a 20 × 20 spinner give (140, 14).
    _spinner->move((_loginButton->width() - _spinner->width()) / 2,
                   (_loginButton->height() - _spinner->height()) / 2);
    _spinner->setVisible(loading);
    // An auth error takes precedence over the notice. With neither, the banner and its gap are
    // both hidden.
    const std::optional<QString> message = state.errorMessage ? state.errorMessage : _notice;
    _banner->setMessage(message.value_or(QString()));
    _banner->setVisible(message.has_value());
    _bannerGap->setVisible(message.has_value());
}

void LoginForm::showNotice(const QString& notice, const QString& username) {
    // Fills the username only when the field is empty, so a name the user has typed is kept.
    if (_username->text().isEmpty()) _username->setText(username);
    _notice = notice;
    refreshFromAuth();
}

void LoginForm::restartWith(const QString& username, const QString& notice) {
    // Overwrites the username and clears the password first, so showNotice's fill then does
    // nothing unless `username` itself is empty.
    _username->setText(username);
    _password->setText(QString());
    showNotice(notice, username);
}

void LoginForm::focusFirstInput() {
    _username->setFocus();
}

void LoginForm::showErrors() {
    _username->setErrorText(_usernameError);
    _password->setErrorText(_passwordError);
}

QCoro::Task<> LoginForm::handleLogin() {
    QPointer<LoginForm> self(this);
    _notice.reset();  // a new attempt: the earlier notice has done its work
    refreshFromAuth();
    // The username is trimmed, but the password is taken exactly as typed.
    const QString username = _username->text().trimmed();
    const QString password = _password->text();
    _usernameError = Validators::validateSignInUsername(username).errorMessage;
    _passwordError = Validators::validateSignInPassword(password).errorMessage;
    showErrors();
    // Any validation error ends the attempt before the device lookup and before any request.
    if (_usernameError || _passwordError) co_return;

    const Credentials credentials{username, password, _remember->isChecked(),
                                  _autoLogin->isChecked()};
    const auto auth = _auth.shared();  // kept alive across the awaits, whatever happens to the form
    // Named locals: temporaries passed to a coroutine inside co_await are not safe on GCC 12.
    const DeviceDescription device = co_await thisDevice();
    // _pending is set only after the device lookup, so the button stays enabled and the spinner
    // hidden while that lookup runs.
    _pending = true;
    refreshFromAuth();
    const bool ok = co_await auth->login(credentials, device);
    // If the form was destroyed during the request, its members are left untouched.
    if (!self) co_return;
    _pending = false;
    refreshFromAuth();
    // Enters the main view only on success and while this page is still the one shown.
    if (ok && stillShown()) co_await enterMain();
}

QCoro::Task<bool> LoginForm::handleAutoLogin() {
    QPointer<LoginForm> self(this);
    const auto auth = _auth.shared();
    const DeviceDescription device = co_await thisDevice();
    // Stops before any request if the form went away during the device lookup.
    if (!self) co_return false;
    _pending = true;
    refreshFromAuth();
    const bool ok = co_await auth->autoLogin(device);
    // Returns the outcome even when the form is gone, so that the caller still learns it.
    if (!self) co_return ok;
    _pending = false;
    refreshFromAuth();
    if (ok && stillShown()) co_await enterMain();
    co_return ok;
}

QCoro::Task<DeviceDescription> LoginForm::thisDevice() {
    // QMap::value gives an empty string for any key that is missing.
    const QMap<QString, QString> info = co_await DeviceUtils::getDeviceInfo();
    co_return DeviceDescription{info.value(QStringLiteral("device_id")),
                                info.value(QStringLiteral("device_name")),
                                info.value(QStringLiteral("device_type"))};
}

bool LoginForm::stillShown() const {
    // A page the user has left (registration opened over it) does not pull them away; a window
    // hidden in the tray meanwhile does not count as leaving: it opens on the main scope.
    return isVisibleTo(window());
}

QCoro::Task<> LoginForm::enterMain() {
    // The scope is set first. When Navigator::of finds no navigator, only the scope changes.
    WindowStateListener::instance().setScope(QStringLiteral("main"));
    if (Navigator* navigator = Navigator::of(this)) navigator->replace(QStringLiteral("/scripts"));
    co_return;
}

}  // namespace tarnwick

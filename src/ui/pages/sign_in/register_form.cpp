/*
 * Builds the registration form's widgets and mirrors a View into them without keeping any state of
 * its own. User actions leave only as signals: submit, typing, the terms box, password visibility
 * and the two links. The owner answers each one by calling setView with the new state. setView
 * also derives the per-field errors and the strength meter from the text currently in the fields.
 * RegisterFields supplies the three inputs.
 */
#include "pages/sign_in/register_form.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "controls/app_text_field.h"
#include "controls/error_banner.h"
#include "controls/spinner.h"
#include "pages/sign_in/auth_forms.h"
#include "pages/sign_in/password_strength_indicator.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "validators.h"

namespace tarnwick {

// The username field has false where both password fields have true in the third, fourth and sixth
// positions, and uses the "user" icon instead of "lock".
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

// Same options as the password field; only the label and placeholder differ.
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
    // Created hidden; setView shows it only while the password is non-empty.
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
    // The rich text is rebuilt on each theme change so the link colour follows primaryText. The
    // hrefs "agreement" and "privacy" are the strings that policyLinkActivated carries.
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
    // The spinner is a child of the button, so setView can centre it over the button while the
    // label is blanked during loading.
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
    // The fields report whether they are obscured, and the signals carry the inverse: whether the
    // text is shown.
    connect(_password, &AppTextField::obscuredToggled, this,
            [this](bool obscured) { Q_EMIT showPasswordChanged(!obscured); });
    connect(_confirm, &AppTextField::obscuredToggled, this,
            [this](bool obscured) { Q_EMIT showConfirmPasswordChanged(!obscured); });
    connect(_loginLink, &QPushButton::clicked, this, &RegisterForm::goToLogin);
    connect(_termsText, &QLabel::linkActivated, this, &RegisterForm::policyLinkActivated);
    // Each text change in any of the three fields emits inputChanged, so the owner can rebuild and
    // send back a new View.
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

// Field errors come from the widgets' own text, not from the view. An empty field never shows an
// error, so a fresh form has no error messages.
void RegisterForm::setView(const View& view) {
    const QString username = _username->text();
    const QString password = _password->text();
    const QString confirm = _confirm->text();
    // For example, a short name like "abc" shows the length rule, while an empty name shows
    // nothing.
    _username->setErrorText(
        !username.isEmpty() && !Validators::validateUsername(username).isValid
            ? std::optional<QString>(QStringLiteral("用户名必须是6-16位字母或数字"))
            : std::nullopt);
    _strength->setVisible(!password.isEmpty());
    // The strength is computed even while the meter is hidden, so the meter is already current
    // when it reappears.
    _strength->setStrength(PasswordStrengthCalculator::calculate(password));
    // Only a mismatch shows while the repeat is being typed.
    _confirm->setErrorText(confirm.isEmpty()
                               ? std::nullopt
                               : Validators::validateConfirmation(password, confirm).errorMessage);
    // A widget changes only when it disagrees with the view. isObscured() equal to showPassword
    // means they disagree: a shown password wanted while the field is obscured gets unobscured.
    if (_password->isObscured() == view.showPassword) _password->setObscured(!view.showPassword);
    if (_confirm->isObscured() == view.showConfirmPassword)
        _confirm->setObscured(!view.showConfirmPassword);
    // setChecked here emits toggled, which sends termsAcceptedChanged back with the value the view
    // already holds.
    if (_terms->isChecked() != view.termsAccepted) _terms->setChecked(view.termsAccepted);
    // With no message the banner is emptied and hidden.
    _banner->setMessage(view.errorMessage.value_or(QString()));
    _banner->setVisible(view.errorMessage.has_value());
    // Submitting needs a valid form and no registration in progress.
    _submit->setEnabled(view.formValid && !view.isLoading);
    _submit->setText(view.isLoading ? QString() : QStringLiteral("立即注册"));
    // Re-centred on every call because the button may have been resized; a 300×48 button with a
    // 20×20 spinner puts it at (140, 14).
    _spinner->move((_submit->width() - _spinner->width()) / 2,
                   (_submit->height() - _spinner->height()) / 2);
    _spinner->setVisible(view.isLoading);
}

}  // namespace tarnwick

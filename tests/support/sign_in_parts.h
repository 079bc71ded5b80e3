/*
 * Returns the parts of the sign-in and registration pages by calling find and field with the given
 * page, form, scaffold or button as the root, so each part is looked up only below that root.
 * Parts without text of their own go by type alone: the forms, the scaffold, the banner, the
 * spinner and the strength indicator. The card and the terms text go by object name.
 */
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include "controls/app_text_field.h"
#include "controls/error_banner.h"
#include "controls/spinner.h"
#include "pages/sign_in/auth_close_button.h"
#include "pages/sign_in/auth_scaffold.h"
#include "pages/sign_in/login_form.h"
#include "pages/sign_in/password_strength_indicator.h"
#include "pages/sign_in/register_form.h"
#include "ui_find.h"

// The parts of the sign-in and registration pages as the user sees them: each found by its
// visible text (what assistive technology reads) below the page or form it belongs to.
namespace tarnwick::test::sign_in {

inline LoginForm* loginForm(const QWidget* page) {
    return find<LoginForm>(page);
}
inline RegisterForm* registerForm(const QWidget* page) {
    return find<RegisterForm>(page);
}
inline AuthScaffold* scaffoldOf(const QWidget* page) {
    return find<AuthScaffold>(page);
}
// The card is found by its object name rather than by any visible text.
inline QWidget* cardOf(const AuthScaffold* scaffold) {
    return find<QWidget>(scaffold, QStringLiteral("authCard"));
}
inline AuthCloseButton* closeButtonOf(const AuthScaffold* scaffold) {
    return find<AuthCloseButton>(scaffold, QStringLiteral("关闭"));
}

// The form passed decides which field is found, so usernameField and passwordField serve both the
// sign-in and the registration form.
inline AppTextField* usernameField(const QWidget* form) {
    return field(form, QStringLiteral("用户名"));
}
inline AppTextField* passwordField(const QWidget* form) {
    return field(form, QStringLiteral("密码"));
}
inline AppTextField* confirmField(const QWidget* form) {
    return field(form, QStringLiteral("确认密码"));
}
inline ErrorBanner* errorBanner(const QWidget* form) {
    return find<ErrorBanner>(form);
}
// The turning arc on a form's busy button.
inline Spinner* spinnerOf(const QPushButton* button) {
    // Searched below the button itself, so a spinner elsewhere on the form is not picked up.
    return find<Spinner>(button);
}

// The sign-in form.
inline QCheckBox* rememberBox(const QWidget* form) {
    return find<QCheckBox>(form, QStringLiteral("记住密码"));
}
inline QCheckBox* autoLoginBox(const QWidget* form) {
    return find<QCheckBox>(form, QStringLiteral("自动登录"));
}
inline QPushButton* loginButton(const QWidget* form) {
    return find<QPushButton>(form, QStringLiteral("登录"));
}
inline QPushButton* registerLink(const QWidget* form) {
    return find<QPushButton>(form, QStringLiteral("立即注册"));
}
inline QPushButton* forgotLink(const QWidget* form) {
    return find<QPushButton>(form, QStringLiteral("忘记密码？"));
}

// The registration form.
inline PasswordStrengthIndicator* strengthIndicator(const QWidget* form) {
    return find<PasswordStrengthIndicator>(form);
}
inline QCheckBox* termsBox(const QWidget* form) {
    // The box goes by its whole visible text, while termsText goes by object name.
    return find<QCheckBox>(form, QStringLiteral("我已阅读并同意《用户协议》和《隐私政策》"));
}
inline QLabel* termsText(const QWidget* form) {
    return find<QLabel>(form, QStringLiteral("termsText"));
}
inline QPushButton* registerButton(const QWidget* form) {
    // Same text as registerLink; the form passed, registration or sign-in, tells the two apart.
    return find<QPushButton>(form, QStringLiteral("立即注册"));
}
inline QPushButton* loginLink(const QWidget* form) {
    return find<QPushButton>(form, QStringLiteral("立即登录"));
}

}  // namespace tarnwick::test::sign_in

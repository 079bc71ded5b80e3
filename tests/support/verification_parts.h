#pragma once

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include "client_waits.h"
#include "controls/app_text_field.h"
#include "controls/busy_button.h"
#include "controls/captcha_input_field.h"
#include "dialogs/verification_code_dialog.h"
#include "ui_find.h"

// The parts of the verification dialog (binding a phone number or an e-mail address) as the user
// sees them, found below the dialog by their object name or visible text.
namespace tarnwick::test::verification {

inline QStackedWidget* stepsOf(const QWidget* dialog, const char* file = __builtin_FILE(),
                               int line = __builtin_LINE()) {
    return find<QStackedWidget>(dialog, QStringLiteral("dialogSteps"), file, line);
}
// The step on screen: the contact and captcha first, the code second.
inline VerificationCodeDialog::Step stepShown(const QWidget* dialog,
                                              const char* file = __builtin_FILE(),
                                              int line = __builtin_LINE()) {
    return stepsOf(dialog, file, line)->currentIndex() == 0
               ? VerificationCodeDialog::Step::inputTarget
               : VerificationCodeDialog::Step::inputCode;
}
// The first step's contact field ("请输入手机号" / "请输入邮箱地址").
inline AppTextField* targetField(const QWidget* dialog, const char* file = __builtin_FILE(),
                                 int line = __builtin_LINE()) {
    return find<AppTextField>(stepsOf(dialog, file, line)->widget(0), {}, file, line);
}
inline CaptchaInputField* captchaField(const QWidget* dialog, const char* file = __builtin_FILE(),
                                       int line = __builtin_LINE()) {
    return find<CaptchaInputField>(dialog, {}, file, line);
}
// The second step's code field.
inline AppTextField* codeField(const QWidget* dialog, const char* file = __builtin_FILE(),
                               int line = __builtin_LINE()) {
    return field(dialog, QStringLiteral("请输入验证码"), file, line);
}
// "重新获取" or "N秒后重发".
inline QPushButton* resendLink(const QWidget* dialog, const char* file = __builtin_FILE(),
                               int line = __builtin_LINE()) {
    return find<QPushButton>(dialog, QStringLiteral("resendLink"), file, line);
}
// "修改", back to the first step.
inline QPushButton* changeLink(const QWidget* dialog, const char* file = __builtin_FILE(),
                               int line = __builtin_LINE()) {
    return find<QPushButton>(dialog, QStringLiteral("修改"), file, line);
}
// Where the code went, masked.
inline QString maskedTarget(const QWidget* dialog, const char* file = __builtin_FILE(),
                            int line = __builtin_LINE()) {
    return find<QLabel>(dialog, QStringLiteral("maskedContact"), file, line)->text();
}
// "下一步" on the first step, "确认" on the second.
inline BusyButton* primaryButton(const QWidget* dialog, const char* file = __builtin_FILE(),
                                 int line = __builtin_LINE()) {
    return find<BusyButton>(dialog, {}, file, line);
}
inline QPushButton* cancelButton(const QWidget* dialog, const char* file = __builtin_FILE(),
                                 int line = __builtin_LINE()) {
    return find<QPushButton>(dialog, QStringLiteral("取消"), file, line);
}

// Presses a busy button and waits until what it started has ended: the button is idle again or
// its dialog has closed. False when that did not come within the client wait.
inline bool pressBusy(BusyButton* button) {
    const QPointer<BusyButton> pressed = button;
    QTest::mouseClick(button, Qt::LeftButton);
    return QTest::qWaitFor(
        [pressed] { return !pressed || !pressed->isBusy() || !pressed->isVisible(); },
        kClientWaitMs);
}
// Presses "下一步" or "确认" and waits until the send or the submit has ended.
inline bool pressPrimary(const QWidget* dialog) {
    return pressBusy(primaryButton(dialog));
}

}  // namespace tarnwick::test::verification

#pragma once

#include <QCoroTask>
#include <optional>

#include "controls/dialog_frame.h"
#include "dialogs/verification_code_dialog.h"
#include "provider_container.h"

class QLabel;

namespace tarnwick {

class AppTextField;
class Bind;
class BusyButton;

// Unbinding the e-mail address: the login password confirms it. Closes with Accepted after a
// successful unbind.
class UnbindEmailDialog : public DialogFrame {
    Q_OBJECT
public:
    UnbindEmailDialog(QWidget* over, ProviderContainer& container,
                      std::optional<QString> currentEmail);
    // Puts the focus in the password field.
    void focusPassword();

private:
    QCoro::Task<> submit();

    std::shared_ptr<Bind> _bind;
    AppTextField* _password;
    BusyButton* _confirm;
    QPushButton* _cancel;
    QLabel* _message;
    bool _submitting = false;
};

// The dialogs of the profile's binding rows. Each completes with true after success and false
// when it was closed otherwise; `context` is any widget of the window they open over.
// Binding a phone number ("绑定手机号") or an e-mail address ("绑定邮箱"): the one verification
// dialog for that channel, sending the code and binding through the account's `Bind`.
QCoro::Task<bool> showBindDialog(QWidget* context, ProviderContainer& container,
                                 ContactKind channel);
QCoro::Task<bool> showUnbindEmailDialog(QWidget* context, ProviderContainer& container,
                                        std::optional<QString> currentEmail);
// Unbind, refresh the user, then bind a new address. The chain goes on over the window even
// when the view that started it (the profile menu) has closed.
QCoro::Task<bool> showChangeEmailDialog(QWidget* context, ProviderContainer& container,
                                        std::optional<QString> currentEmail);

}  // namespace tarnwick

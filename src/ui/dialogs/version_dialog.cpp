/*
 * Builds the "版本信息" dialog and runs what follows it. "检查更新" closes the dialog with result 2.
 * showVersionDialog waits for that result, asks the update notifier, and then shows one of three
 * things: the failure reason, an up-to-date toast, or the update dialog over the same window. Only
 * the window pointer is kept across the awaits, and it is checked again after the check returns.
 */
#include "dialogs/version_dialog.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "app_constants.h"
#include "controls/server_text.h"
#include "controls/toast_helper.h"
#include "dialogs/update_dialog.h"
#include "theme/app_theme.h"
#include "update/update_notifier.h"

namespace tarnwick {

VersionDialog::VersionDialog(QWidget* over)
    : DialogFrame(over, [] {
          DialogFrame::Look look;
          look.title = QStringLiteral("版本信息");
          look.width = 360;
          return look;
      }()) {
    QWidget* host = card();
    auto* logo = new QLabel(host);
    logo->setPixmap(appLogo(64));
    logo->setAlignment(Qt::AlignCenter);
    body()->addWidget(logo, 0, Qt::AlignHCenter);
    auto* name = new QLabel(QStringLiteral("塔恩维克"), host);
    name->setObjectName(QStringLiteral("versionName"));
    name->setAlignment(Qt::AlignCenter);
    body()->addWidget(name);
    _version = new QLabel(QStringLiteral("版本 ") + AppConstants::displayVersion(), host);
    _version->setObjectName(QStringLiteral("versionText"));
    _version->setAlignment(Qt::AlignCenter);
    body()->addWidget(_version);
    body()->addSpacing(8);
    _check = new QPushButton(QStringLiteral("检查更新"), host);
    _check->setProperty("role", QStringLiteral("outlined"));
    _ok = new QPushButton(QStringLiteral("确定"), host);
    _ok->setProperty("role", QStringLiteral("primary"));
    addButtonRow({_check, _ok});
    setDefaultButton(_ok);
    connect(_ok, &QPushButton::clicked, this, [this] { accept(); });
    // Result 2 is a code apart from Accepted (1) and Rejected (0). showVersionDialog runs the
    // update check only on exactly this value.
    connect(_check, &QPushButton::clicked, this, [this] { done(2); });
}

QCoro::Task<> showVersionDialog(QWidget* context, ProviderContainer& container) {
    if (!context) co_return;
    // The window outlives the dialog and whatever opened it.
    QPointer<QWidget> window = context->window();
    auto* dialog = new VersionDialog(window);
    dialog->open();
    const int result = co_await dialog->result();
    // Accept, reject and closing the window all end the flow here without a check.
    if (result != 2) co_return;
    const auto notifier = container.read(updateNotifierProvider);
    const UpdateNotifier::CheckOutcome outcome = co_await notifier->checkForUpdateWithReason();
    // The check can take a while. If the window was destroyed in the meantime, the QPointer reads
    // null and nothing is shown.
    if (!window) co_return;
    // A check that failed is no news of being up to date: it says so, with the reason.
    if (outcome.failure) {
        // The reason goes through boundedText with a limit of 200 before it is joined to the
        // prefix.
        ToastHelper::showError(
            window, QStringLiteral("检查更新失败：") + boundedText(*outcome.failure, 200));
        co_return;
    }
    const std::optional<ClientVersionCheckResponse>& found = outcome.response;
    // A missing response counts the same as hasUpdate being false: both report up to date.
    if (!found || !found->hasUpdate) {
        ToastHelper::showSuccess(window, QStringLiteral("当前已是最新版本"));
        co_return;
    }
    // Held as a local copy, so the update dialog is given its own value across the suspension.
    const ClientVersionCheckResponse response = *found;
    co_await showUpdateDialog(window, container, response);
}

}  // namespace tarnwick

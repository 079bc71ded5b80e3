/*
 * Builds the settings dialog as four entry rows, each of which closes it with its own result code.
 * showSettingsDialog awaits that code and, if the window still exists, acts on it. The agreement
 * and privacy rows go through openConfiguredDocument, which reads a link from the system
 * configuration, classifies it and opens it. The version and diagnostics rows open their own
 * dialogs over the same window.
 */
#include "dialogs/settings_dialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "config/system_config_notifier.h"
#include "controls/entry_row.h"
#include "controls/toast_helper.h"
#include "dialogs/diagnostics_dialog.h"
#include "dialogs/external_link_dialog.h"
#include "dialogs/version_dialog.h"
#include "infrastructure_providers.h"
#include "link_rules.h"
#include "platform/url_opener.h"
#include "theme/app_colors.h"
#include "theme/lucide_icons.h"

namespace tarnwick {

QCoro::Task<> openConfiguredDocument(QWidget* context, std::shared_ptr<SystemConfig> config,
                                     std::shared_ptr<UrlOpener> opener, QString key,
                                     QString label) {
    // Guarded so that, once the link has been opened, the failure toast is shown only if the
    // window still exists.
    QPointer<QWidget> window = context;
    const QString value = config->value(key);
    if (value.isEmpty()) {
        // The configuration may have failed to arrive: ask again for the next press.
        config->refetchIfEmpty();
        ToastHelper::show(context, QStringLiteral("功能开发中..."));
        co_return;
    }
    const ServiceLink link = classifyServiceLink(value);
    // Both unusable kinds give the same "地址无效" toast; every other kind is handed to
    // openServiceLink.
    if (link.kind == LinkKind::Invalid || link.kind == LinkKind::Refused) {
        ToastHelper::show(context, label + QStringLiteral("地址无效"));
        co_return;
    }
    const LinkOpening outcome = co_await openServiceLink(window, opener, link);
    // Only a failed opening is reported; any other outcome shows nothing.
    if (outcome == LinkOpening::Failed && window)
        ToastHelper::show(window, QStringLiteral("无法打开") + label);
}

namespace {
DialogFrame::Look settingsLook() {
    DialogFrame::Look look;
    look.title = QStringLiteral("设置");
    look.icon = QStringLiteral("settings");
    look.iconSize = 18;
    look.iconBadge = true;
    look.width = 480;
    return look;
}
}  // namespace

SettingsDialog::SettingsDialog(QWidget* over, ProviderContainer& container)
    : DialogFrame(over, settingsLook()) {
    setObjectName(QStringLiteral("settingsDialog"));
    _config = Watched(container, systemConfigProvider);
    auto* line = new QFrame(card());
    line->setObjectName(QStringLiteral("menuDivider"));
    line->setFixedHeight(1);
    body()->addWidget(line);
    body()->setSpacing(4);
    // Each row's result is one of the dialog's enum values, which start at 2, so no row returns 0
    // or 1.
    const struct {
        const char16_t* title;
        const char* icon;
        int result;
    } rows[] = {{u"用户协议", "file-text", Agreement},
                {u"隐私政策", "shield", Privacy},
                {u"版本信息", "info", Version},
                {u"诊断信息", "circle-help", Diagnostics}};
    for (const auto& row : rows) {
        const QString title = QString::fromUtf16(row.title);
        auto* entry = entryRow(title, QString::fromLatin1(row.icon), 48, 12, card());
        // Copied out of the loop variable because the lambda outlives both the loop and the local
        // table it iterates.
        const int result = row.result;
        connect(entry, &QPushButton::clicked, this, [this, result] { done(result); });
        body()->addWidget(entry);
    }
}

QCoro::Task<> showSettingsDialog(QWidget* context, ProviderContainer& container) {
    // Without a context no dialog is made.
    if (!context) co_return;
    // The dialog sits over the top-level window; the guard notices if that window is deleted while
    // the dialog is awaited.
    QPointer<QWidget> window = context->window();
    auto* dialog = new SettingsDialog(window, container);
    dialog->open();
    // By now the dialog has closed itself with done(), so any follow-up opens over the bare
    // window.
    const int result = co_await dialog->result();
    if (!window) co_return;
    // The configuration and opener are read only after the dialog has closed, and only when a row
    // needs them.
    const auto config = container.read(systemConfigProvider);
    const auto opener = container.read(urlOpenerProvider);
    // Any other result, such as closing without choosing a row, falls through and does nothing.
    if (result == SettingsDialog::Agreement || result == SettingsDialog::Privacy) {
        const bool agreement = result == SettingsDialog::Agreement;
        const QString key = agreement ? QStringLiteral("system.user_agreement")
                                      : QStringLiteral("system.privacy_policy");
        const QString label = agreement ? QStringLiteral("用户协议") : QStringLiteral("隐私政策");
        co_await openConfiguredDocument(window, config, opener, key, label);
    } else if (result == SettingsDialog::Version) {
        co_await showVersionDialog(window, container);
    } else if (result == SettingsDialog::Diagnostics) {
        co_await showDiagnosticsDialog(window, container);
    }
}

}  // namespace tarnwick

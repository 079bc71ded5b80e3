#pragma once

#include <QCoroTask>
#include <memory>

#include "controls/dialog_frame.h"
#include "watched.h"

namespace tarnwick {

class SystemConfig;
class UrlOpener;

// Opens a document the server's configuration names under `key` ("system.user_agreement",
// "system.privacy_policy"): "功能开发中..." when there is none, `label` + "地址无效" when it is
// not a URL with a scheme, a host and an absolute path or its scheme is refused; a web page at
// once, another program's link after the user agrees; "无法打开" + `label` when the system
// refuses it.
QCoro::Task<> openConfiguredDocument(QWidget* context, std::shared_ptr<SystemConfig> config,
                                     std::shared_ptr<UrlOpener> opener, QString key, QString label);

// "设置": the user agreement, the privacy policy, the version information and the diagnostics.
class SettingsDialog : public DialogFrame {
    Q_OBJECT
public:
    enum { Agreement = 2, Privacy = 3, Version = 4, Diagnostics = 5 };

    SettingsDialog(QWidget* over, ProviderContainer& container);

private:
    Watched<SystemConfig> _config;  // keeps the configuration arriving while it shows
};

// Shows the settings dialog; a row closes it first, then opens its document, the version
// dialog or the diagnostics over the same window.
QCoro::Task<> showSettingsDialog(QWidget* context, ProviderContainer& container);

}  // namespace tarnwick

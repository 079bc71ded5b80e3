/*
 * Asks how closing the main window should behave and hands back the choice as the dialog's result
 * code. Both buttons call `choose`, which saves the behaviour through the `Preferences` only when
 * "记住选择" is checked and then ends the dialog with ExitChosen or TrayChosen. `show` maps those two
 * codes back to a `CloseBehavior` and every other way of closing to nothing.
 */
#include "dialogs/close_confirm_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "app_logger.h"
#include "controls/toast_helper.h"
#include "platform/preferences.h"

namespace tarnwick {

namespace {
DialogFrame::Look closeConfirmLook() {
    DialogFrame::Look look;
    look.title = QStringLiteral("主界面关闭提示");
    // A click outside closes this dialog, and `show` then reports no choice.
    look.outsideCloses = true;
    look.width = 448;
    look.radius = 8;
    return look;
}
}  // namespace

CloseConfirmDialog::CloseConfirmDialog(QWidget* over, std::shared_ptr<Preferences> preferences)
    : DialogFrame(over, closeConfirmLook()), _preferences(std::move(preferences)) {
    setObjectName(QStringLiteral("closeConfirmDialog"));
    auto* text = new QLabel(QStringLiteral("请选择主界面窗口关闭的默认行为。"), card());
    text->setObjectName(QStringLiteral("dialogBody"));
    text->setProperty("role", QStringLiteral("secondary"));
    text->setWordWrap(true);
    body()->addWidget(text);
    body()->addSpacing(16);

    auto* row = new QHBoxLayout;
    _remember = new QCheckBox(QStringLiteral("记住选择"), card());
    _remember->setProperty("role", QStringLiteral("secondary"));
    row->addWidget(_remember);
    row->addStretch();
    _exit = new QPushButton(QStringLiteral("直接退出"), card());
    row->addWidget(_exit);
    connect(_exit, &QPushButton::clicked, this, [this] { choose(CloseBehavior::exit); });
    _exit->setProperty("role", QStringLiteral("plain"));
    _tray = new QPushButton(QStringLiteral("最小化到托盘"), card());
    _tray->setProperty("role", QStringLiteral("primary"));
    row->addWidget(_tray);
    // Enter picks "最小化到托盘".
    setDefaultButton(_tray);
    connect(_tray, &QPushButton::clicked, this, [this] { choose(CloseBehavior::minimizeToTray); });
    body()->addLayout(row);
}

void CloseConfirmDialog::choose(CloseBehavior behavior) {
    // Saving happens only with the box checked and a `Preferences` present; otherwise the choice
    // is returned without being stored.
    if (_remember->isChecked() && _preferences) {
        try {
            saveCloseBehavior(*_preferences, behavior);
        } catch (const PreferencesError& e) {
            // Nothing was carried out: the dialog stays for another try.
            AppLogger::error(QStringLiteral("保存关闭选择失败"), QString::fromUtf8(e.what()));
            ToastHelper::showError(this,
                                   QStringLiteral("无法保存关闭选择，请检查磁盘空间和文件夹权限"));
            return;
        }
    }
    // ExitChosen and TrayChosen are result codes of this class, declared next to it, and `show`
    // decodes only these two.
    done(behavior == CloseBehavior::exit ? ExitChosen : TrayChosen);
}

QCoro::Task<std::optional<CloseBehavior>> CloseConfirmDialog::show(
    QWidget* context, std::shared_ptr<Preferences> preferences) {
    // With no widget there is no window to open over, so no choice is reported.
    if (!context) co_return std::nullopt;
    auto* dialog = new CloseConfirmDialog(context->window(), std::move(preferences));
    dialog->open();
    const int result = co_await dialog->result();
    if (result == ExitChosen) co_return CloseBehavior::exit;
    if (result == TrayChosen) co_return CloseBehavior::minimizeToTray;
    co_return std::nullopt;
}

}  // namespace tarnwick

#pragma once

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSequentialAnimationGroup>
#include <QToolButton>

#include "controls/app_drop_down.h"
#include "controls/app_text_field.h"
#include "controls/captcha_input_field.h"
#include "controls/clamped_text_label.h"
#include "controls/dialog_frame.h"
#include "controls/error_banner.h"
#include "controls/pulsing_icon.h"
#include "ui_find.h"

// The parts of the shared controls as the user sees them: each found by its visible text, its
// tooltip (icon-only buttons) or, where the text changes with the state, by its object name.
namespace tarnwick::test {

// A dialog's title row: the title, and the cross when the dialog has one.
inline QLabel* dialogTitleOf(const QObject* dialog) {
    return find<QLabel>(dialog, QStringLiteral("dialogTitle"));
}
inline QToolButton* dialogCloseOf(const QObject* dialog) {
    return find<QToolButton>(dialog, QStringLiteral("关闭"));
}
inline bool hasDialogClose(const QObject* dialog) {
    return !findAll<QToolButton>(dialog, QStringLiteral("dialogClose")).isEmpty();
}

// A drop-down's open menu (one closed a moment ago may wait, hidden, to be deleted).
inline QFrame* dropDownMenuOf(const QObject* dropDown) {
    QList<QFrame*> open;
    for (QFrame* menu : findAll<QFrame>(dropDown, QStringLiteral("dropDownMenu")))
        if (menu->isVisible()) open.append(menu);
    if (open.size() != 1)
        detail::failLookup("QFrame", QStringLiteral("dropDownMenu"), dropDown, open.size(),
                           QStringLiteral("one open"), __FILE__, __LINE__);
    return open.first();
}

// Taps row `index` of a drop-down's open menu.
inline void chooseRow(const QObject* dropDown, qsizetype index) {
    findAt<QPushButton>(dropDownMenuOf(dropDown), QStringLiteral("dropDownRow"), index)->click();
}

// A text field's eye ("显示密码" / "隐藏密码").
inline QToolButton* visibilityButtonOf(const QObject* field) {
    return find<QToolButton>(field, QStringLiteral("fieldEye"));
}

// The picture of a captcha field, and its "换一张".
inline QToolButton* captchaImageOf(const QObject* field) {
    return find<QToolButton>(field, QStringLiteral("captchaImage"));
}
inline QToolButton* captchaRefreshOf(const QObject* field) {
    return find<QToolButton>(field, QStringLiteral("换一张"));
}

// The text of an error banner.
inline ClampedTextLabel* bannerTextOf(const QObject* banner) {
    return find<ClampedTextLabel>(banner, QStringLiteral("errorBannerText"));
}

// A pulsing icon's pulse.
inline QSequentialAnimationGroup* pulseOf(const QObject* icon) {
    auto* pulse =
        icon->findChild<QSequentialAnimationGroup*>(QString(), Qt::FindDirectChildrenOnly);
    if (!pulse)
        detail::failLookup("QSequentialAnimationGroup", QString(), icon, 0, QStringLiteral("one"),
                           __FILE__, __LINE__);
    return pulse;
}

}  // namespace tarnwick::test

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
#include "controls/spinner.h"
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

// Whether a drop-down's menu is shown.
inline bool dropDownShown(const QObject* dropDown) {
    for (QFrame* menu : findAll<QFrame>(dropDown, QStringLiteral("dropDownMenu")))
        if (menu->isVisible()) return true;
    return false;
}

// A drop-down's shown value (or its hint), whole: the field elides it and gives it whole as
// its tooltip.
inline QString dropDownTextOf(const QObject* dropDown) {
    return find<QLabel>(dropDown, QStringLiteral("dropDownText"))->toolTip();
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

// What a captcha field's image box shows: "spinner" while it loads, "image" for a picture
// filling the box, else "refresh" (the small refresh icon).
inline QString captchaBoxShows(const QObject* field) {
    QToolButton* box = captchaImageOf(field);
    if (!find<Spinner>(box)->isHidden()) return QStringLiteral("spinner");
    if (box->icon().isNull()) return QStringLiteral("none");
    return box->iconSize() == QSize(118, 46) ? QStringLiteral("image") : QStringLiteral("refresh");
}

// A field's error line as shown, or empty while it is hidden.
inline QString shownErrorOf(const QObject* field) {
    auto* line = find<QLabel>(field, QStringLiteral("fieldError"));
    return line->isHidden() ? QString() : line->text();
}

// What a text field's box shows, as its style sheet reads it: "idle", "focused" or "error".
inline QString borderStateOf(const QObject* field) {
    return find<QFrame>(field, QStringLiteral("fieldBox"))->property("state").toString();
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

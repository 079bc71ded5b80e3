#pragma once

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "client_waits.h"
#include "controls/elided_label.h"
#include "dialogs/confirm_dialog.h"
#include "shell/running_assist_overlay.h"
#include "shell/sidebar.h"

#include "shell/binding_row.h"
#include "shell/navigator.h"
#include "shell/profile_menu.h"
#include "shell/profile_menu_content.h"
#include "shell/top_bar.h"
#include "shell/window_buttons.h"
#include "theme/theme_follower.h"
#include "ui_find.h"

// The parts of the signed-in frame as the user sees them: each found by its visible text or,
// for an icon-only button, its tooltip (what assistive technology reads) below the frame.
namespace tarnwick::test::shell {

// The follower of the system's theme below the root view `root`; none where the system's theme
// is not known. Several fail the test.
inline ThemeFollower* themeFollowerOf(const QWidget& root, const char* file = __builtin_FILE(),
                                      int line = __builtin_LINE()) {
    const QList<ThemeFollower*> found = root.findChildren<ThemeFollower*>();
    if (found.size() > 1)
        detail::failLookup("tarnwick::ThemeFollower", {}, &root, found.size(),
                           QStringLiteral("at most one"), file, line);
    return found.value(0);
}

// The route stack of the root view `root`.
inline Navigator* navigatorOf(const QWidget& root, const char* file = __builtin_FILE(),
                              int line = __builtin_LINE()) {
    return find<Navigator>(&root, {}, file, line);
}

inline TopBar* topBarOf(const QWidget* root, const char* file = __builtin_FILE(),
                        int line = __builtin_LINE()) {
    return find<TopBar>(root, {}, file, line);
}
inline Sidebar* sidebarOf(const QWidget* root, const char* file = __builtin_FILE(),
                          int line = __builtin_LINE()) {
    return find<Sidebar>(root, {}, file, line);
}
// "客服", "设置" or "个人中心" on the top bar below `root` (or on `root` when it is the bar).
inline QToolButton* topBarButton(const QWidget* root, const QString& name,
                                 const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
    const QWidget* bar = qobject_cast<const TopBar*>(root);
    return find<QToolButton>(bar ? bar : topBarOf(root, file, line), name, file, line);
}
// "最小化", "最大化" or "关闭" of the window buttons below `root`.
inline QToolButton* windowButton(const QWidget* root, const QString& name,
                                 const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
    return find<QToolButton>(find<WindowButtons>(root, {}, file, line), name, file, line);
}
// The pop-up behind "个人中心" on the top bar below `root`.
inline ProfileMenu* profileMenuOf(const QWidget* root, const char* file = __builtin_FILE(),
                                  int line = __builtin_LINE()) {
    QToolButton* trigger = topBarButton(root, QStringLiteral("个人中心"), file, line);
    const QList<ProfileMenu*> menus = trigger->findChildren<ProfileMenu*>();
    if (menus.size() != 1)
        detail::failLookup("ProfileMenu", {}, trigger, menus.size(), QStringLiteral("one"), file,
                           line);
    return menus.first();
}

// The profile panel open over the window of `root`. A panel that was closed may wait a turn to
// go; only the shown one counts.
inline ProfileMenuContent* profilePanel(const QWidget* root, const char* file = __builtin_FILE(),
                                        int line = __builtin_LINE()) {
    QList<ProfileMenuContent*> shown;
    for (ProfileMenuContent* panel : findAll<ProfileMenuContent>(root->window()))
        if (panel->isVisible()) shown.append(panel);
    if (shown.size() != 1)
        detail::failLookup("tarnwick::ProfileMenuContent", QStringLiteral("(shown)"),
                           root->window(), shown.size(), QStringLiteral("one"), file, line);
    return shown.first();
}
// The panel's row titled "我的手机号" or "我的邮箱".
inline BindingRow* bindingRow(const QWidget* panel, const QString& title,
                              const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
    QLabel* caption = find<QLabel>(panel, title, file, line);
    auto* row = qobject_cast<BindingRow*>(caption->parentWidget());
    if (!row)
        detail::failLookup("tarnwick::BindingRow", title, panel, 0, QStringLiteral("one"), file,
                           line);
    return row;
}
// What the row shows at its right: the masked contact, or "绑定".
inline QString bindingValue(const QWidget* row, const char* file = __builtin_FILE(),
                            int line = __builtin_LINE()) {
    return find<QLabel>(row, QStringLiteral("bindingValue"), file, line)->text();
}

// Signs out as the user does on the frame below `root`: "个人中心", "退出登录" in its panel, then
// "确定" in the question. False when a part did not come within the client wait; the sign-out
// itself goes on after the press.
inline bool signOutThroughTheMenu(const QWidget* root) {
    QTest::mouseClick(topBarButton(root, QStringLiteral("个人中心")), Qt::LeftButton);
    QTest::mouseClick(find<QPushButton>(profilePanel(root), QStringLiteral("退出登录")),
                      Qt::LeftButton);
    ConfirmDialog* question = nullptr;
    if (!QTest::qWaitFor(
            [&] {
                question = root->window()->findChild<ConfirmDialog*>();
                return question && question->isOpen();
            },
            kClientWaitMs))
        return false;
    QTest::mouseClick(find<QPushButton>(question, QStringLiteral("确定")), Qt::LeftButton);
    return true;
}

// The running assistant's card below `root`.
inline RunningAssistOverlay* overlayOf(const QWidget* root, const char* file = __builtin_FILE(),
                                       int line = __builtin_LINE()) {
    return find<RunningAssistOverlay>(root, {}, file, line);
}
// The card's name as its first shown line reads (cut with "..." when it is too long).
inline QString overlayNameShown(const QWidget* overlay, const char* file = __builtin_FILE(),
                                int line = __builtin_LINE()) {
    const QStringList lines =
        find<ElidedLabel>(overlay, QStringLiteral("overlayName"), file, line)->shownLines();
    return lines.isEmpty() ? QString() : lines.first();
}
inline QString overlayStatus(const QWidget* overlay, const char* file = __builtin_FILE(),
                             int line = __builtin_LINE()) {
    return find<QLabel>(overlay, QStringLiteral("overlayStatus"), file, line)->text();
}
// The value the caption ("运行时长", "执行次数", "错误次数") labels on the card.
inline QString overlayValue(const QWidget* overlay, const QString& caption,
                            const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
    const auto* value =
        qobject_cast<const QLabel*>(find<QLabel>(overlay, caption, file, line)->buddy());
    if (!value)
        detail::failLookup("QLabel", caption + QStringLiteral(" (its value)"), overlay, 0,
                           QStringLiteral("one"), file, line);
    return value->text();
}

}  // namespace tarnwick::test::shell

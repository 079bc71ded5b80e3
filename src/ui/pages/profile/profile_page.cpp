/*
 * Builds the profile page inside the main shell: a scrolling column with a card for the signed-in
 * user's avatar, name and id, a card of three entry rows, and a logout button. The name and id
 * follow the auth provider through refresh(), which runs on every stateChanged. Settings and help
 * only toast "功能开发中...", and about opens the version dialog. Logout runs a confirm-then-sign-out
 * coroutine that sends the navigator back to the root route.
 */
#include "pages/profile/profile_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "auth/auth_provider.h"
#include "controls/entry_row.h"
#include "controls/logout_button.h"
#include "controls/server_text.h"
#include "controls/toast_helper.h"
#include "controls/user_avatar_widget.h"
#include "detached_task.h"
#include "dialogs/confirm_dialog.h"
#include "dialogs/version_dialog.h"
#include "shell/navigator.h"
#include "shell/navigator_service.h"
#include "shell/window_state_listener.h"
#include "theme/app_colors.h"
#include "theme/lucide_icons.h"

namespace tarnwick {

namespace {
QFrame* card(QWidget* parent) {
    auto* frame = new QFrame(parent);
    // Both cards share this object name.
    frame->setObjectName(QStringLiteral("profileCard"));
    return frame;
}
}  // namespace

ProfilePage::ProfilePage(ProviderContainer& container, QWidget* parent)
    : MainShell(container, nullptr, parent), _container(container) {
    _auth = Watched(container, authProvider);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("profileScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("profileContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);

    QFrame* who = card(content);
    auto* whoRow = new QHBoxLayout(who);
    whoRow->setContentsMargins(20, 20, 20, 20);
    whoRow->setSpacing(16);
    whoRow->addWidget(new UserAvatarWidget(32, 0, who));
    auto* texts = new QVBoxLayout;
    _name = new QLabel(who);
    _name->setObjectName(QStringLiteral("profilePageName"));
    // Plain text makes a username containing markup display literally.
    _name->setTextFormat(Qt::PlainText);
    _idLabel = new QLabel(who);
    _idLabel->setObjectName(QStringLiteral("profilePageId"));
    _idLabel->setTextFormat(Qt::PlainText);
    // The id can be selected with the mouse, for copying.
    _idLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    texts->addWidget(_name);
    texts->addWidget(_idLabel);
    whoRow->addLayout(texts, 1);
    column->addWidget(who);

    QFrame* entries = card(content);
    auto* entryColumn = new QVBoxLayout(entries);
    entryColumn->setContentsMargins(0, 4, 0, 4);
    entryColumn->setSpacing(0);
    const struct {
        const char16_t* title;
        const char* icon;
    } rows[] = {{u"设置", "settings"}, {u"帮助与反馈", "circle-help"}, {u"关于", "info"}};
    for (const auto& row : rows) {
        // A divider goes before every row but the first, so the three rows get two dividers.
        if (!_entries.isEmpty()) {
            auto* line = new QFrame(entries);
            line->setObjectName(QStringLiteral("menuDivider"));
            line->setFixedHeight(1);
            entryColumn->addWidget(line);
        }
        const QString title = QString::fromUtf16(row.title);
        auto* entry = entryRow(title, QString::fromLatin1(row.icon), 52, 20, entries);
        entryColumn->addWidget(entry);
        _entries << entry;
    }
    column->addWidget(entries);
    _logout = new LogoutButton(content);
    column->addWidget(_logout);
    column->addStretch();
    scroll->setWidget(content);
    placeContent(scroll);

    // The indices follow the order of `rows`: 0 settings, 1 help, 2 about. Reordering `rows` means
    // updating these connections too.
    connect(_entries[0], &QPushButton::clicked, this,
            [this] { ToastHelper::show(this, QStringLiteral("功能开发中...")); });
    connect(_entries[1], &QPushButton::clicked, this,
            [this] { ToastHelper::show(this, QStringLiteral("功能开发中...")); });
    connect(_entries[2], &QPushButton::clicked, this, [this] {
        startDetached(showVersionDialog(this, _container), QStringLiteral("版本信息出错"));
    });
    connect(_logout, &QPushButton::clicked, this,
            [this] { startDetached(logout(), QStringLiteral("退出登录出错")); });
    connect(_auth.get(), &Auth::stateChanged, this, &ProfilePage::refresh);
    refresh();
}

void ProfilePage::refresh() {
    const auto& user = _auth->state().user;
    // With no user, the card shows "用户" and "ID: -". A username is cut to 60 by boundedText.
    _name->setText(user ? boundedText(user->username, 60) : QStringLiteral("用户"));
    _idLabel->setText(QStringLiteral("ID: ") + (user ? user->id : QStringLiteral("-")));
}

QCoro::Task<> ProfilePage::logout() {
    QPointer<ProfilePage> self(this);
    const std::shared_ptr<Auth> auth = _auth.shared();
    // A dismissed dialog yields nullopt, which value_or(false) counts as a refusal.
    const std::optional<bool> confirmed = co_await confirmLogout(this);
    if (!confirmed.value_or(false) || !self) co_return;
    // The shared copy of auth keeps the provider alive through the sign-out. The scope switch to
    // "login" follows whether or not the page survived.
    co_await auth->logout();
    WindowStateListener::instance().setScope(QStringLiteral("login"));
    if (!self) co_return;
    if (Navigator* navigator = Navigator::of(self)) {
        // Navigation happens only if this page is still the navigator's current widget. Then the
        // stack is popped to its first entry and that entry is replaced with "/".
        if (navigator->currentWidget() != self) co_return;
        navigator->popUntilFirst();
        navigator->replace(QStringLiteral("/"));
    }
}

}  // namespace tarnwick

/*
 * Builds the library page on the card-grid frame: a breadcrumb strip, a filter bar with search and
 * refresh, and a grid of library cards bound from the library provider's state. Each card signal
 * becomes a detached coroutine that starts, re-downloads or deletes an assistant, or opens the
 * menu, and then reports the result as a toast. A change prompt's answer instead goes straight to
 * the library. The page re-reads the library state on every stateChanged. Each coroutine holds a
 * QPointer to the page and a shared copy of the library, so it can end quietly if the page goes
 * away while it waits.
 */
#include "pages/library/my_script_page.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>

#include "auth/auth_provider.h"
#include "controls/card_grid_view.h"
#include "controls/search_field.h"
#include "controls/toast_helper.h"
#include "detached_task.h"
#include "dialogs/confirm_dialog.h"
#include "dialogs/script_details_dialog.h"
#include "pages/cards/script_grid_model.h"
#include "pages/cards/tool_card_context_menu.h"
#include "pages/library/my_assist_card.h"
#include "scripts/my_script.h"
#include "shell/navigator.h"
#include "theme/app_colors.h"
#include "theme/lucide_icons.h"

namespace tarnwick {

namespace {
QLabel* crumb(const QString& text, const char* name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// "我的 > 我的辅助": the library's own strip, with a text separator.
QWidget* libraryHeader(QWidget* parent) {
    // The strip has a fixed height of 56, and a trailing stretch keeps the three crumbs packed to
    // the left.
    auto* header = new QFrame(parent);
    header->setObjectName(QStringLiteral("libraryHeader"));
    header->setFixedHeight(56);
    auto* trail = new QHBoxLayout(header);
    trail->setContentsMargins(24, 0, 24, 0);
    trail->setSpacing(8);
    trail->addWidget(crumb(QStringLiteral("我的"), "crumb", header));
    trail->addWidget(crumb(QStringLiteral(">"), "crumbSeparator", header));
    trail->addWidget(crumb(QStringLiteral("我的辅助"), "currentCrumb", header));
    trail->addStretch();
    return header;
}
}  // namespace

MyScriptPage::MyScriptPage(ProviderContainer& container, QWidget* parent)
    : CardGridPage(container, parent), _container(container) {
    _library = Watched(container, myScriptProvider);
    _auth = Watched(container, authProvider);
    // The builders below capture these raw pointers. The coroutines further down take shared()
    // copies instead, so a task still pending holds the provider itself.
    MyScript* library = _library.get();
    Auth* auth = _auth.get();

    Skeleton skeleton;
    skeleton.header = libraryHeader;
    // This builder assigns _search and _refresh, which refresh() dereferences. build() must
    // therefore run before the first refresh() at the end of the constructor.
    skeleton.filterBar = [this, library, auth](QWidget* host) {
        auto* bar = new QFrame(host);
        bar->setObjectName(QStringLiteral("filterBar"));
        auto* row = new QHBoxLayout(bar);
        row->setContentsMargins(24, 16, 24, 16);
        row->setSpacing(12);
        _search = new SearchField(
            QString(), [library](const QString& text) { library->updateSearchKeyword(text); }, bar);
        row->addWidget(_search, 1);
        _refresh = new QToolButton(bar);
        _refresh->setObjectName(QStringLiteral("refreshButton"));
        _refresh->setFixedSize(44, 44);
        _refresh->setIconSize(QSize(22, 22));
        _refresh->setToolTip(QStringLiteral("刷新"));
        _refresh->setAccessibleName(QStringLiteral("刷新"));
        _refresh->setCursor(Qt::PointingHandCursor);
        // The button reloads both the library list and the user info as two independent tasks,
        // each with its own failure text.
        connect(_refresh, &QToolButton::clicked, this, [library, auth] {
            startDetached(library->loadData(), QStringLiteral("刷新我的辅助失败"));
            startDetached(auth->refreshUserInfo(), QStringLiteral("刷新用户信息失败"));
        });
        row->addWidget(_refresh);
        return bar;
    };
    skeleton.onRetry = [library] {
        startDetached(library->loadData(), QStringLiteral("重新加载我的辅助失败"));
    };
    skeleton.cards.make = [this](QWidget* host) -> QWidget* { return makeCard(host); };
    // Download progress, file problems, start notices and change prompts are kept in four maps
    // keyed by script id, apart from the model. A script with no entry in a map gets nullopt for
    // that argument.
    skeleton.cards.bind = [this](QWidget* card, int index) {
        const ScriptModel& script = model()->script(index);
        const auto& progress = _library->state().downloadProgress;
        const auto it = progress.constFind(script.id);
        const auto& problems = _library->state().fileProblems;
        const auto problem = problems.constFind(script.id);
        const auto& notices = _library->state().startNotices;
        const auto notice = notices.constFind(script.id);
        const auto& prompts = _library->state().changePrompts;
        const auto prompt = prompts.constFind(script.id);
        // The cast relies on cards.make always creating a MyAssistCard.
        static_cast<MyAssistCard*>(card)->bind(
            script, it == progress.constEnd() ? std::nullopt : std::optional(*it),
            problem == problems.constEnd() ? std::nullopt : std::optional(*problem),
            notice == notices.constEnd() ? std::nullopt : std::optional(*notice),
            prompt == prompts.constEnd() ? std::nullopt : std::optional(*prompt));
    };
    skeleton.cards.outset = AssistCardBase::shadowOutset();
    skeleton.tileHeight = 230;
    skeleton.gridName = QStringLiteral("我的辅助");
    skeleton.emptyIcon = QStringLiteral("package");
    skeleton.emptyIconSize = 80;
    build(std::move(skeleton));

    // The connection is made first, and the one direct call then shows the state as it already is.
    connect(library, &MyScript::stateChanged, this, &MyScriptPage::refresh);
    refresh();
}

MyAssistCard* MyScriptPage::makeCard(QWidget* parent) {
    auto* card = new MyAssistCard(parent);
    // startRequested and downloadRequested share this handler. Both therefore reach handleStart
    // without `afresh`, that is, the library's startScript.
    const auto start = [this, card] {
        // card->assistant() is read when the signal fires, so a card the grid has rebound to
        // another script acts on the script it shows now.
        startDetached(handleStart(card->assistant()), QStringLiteral("启动辅助出错"));
    };
    connect(card, &MyAssistCard::startRequested, this, start);
    connect(card, &MyAssistCard::downloadRequested, this, start);
    // Only this path passes `afresh`, which makes handleStart call redownloadScript instead of
    // startScript.
    connect(card, &MyAssistCard::redownloadRequested, this, [this, card] {
        startDetached(handleStart(card->assistant(), true), QStringLiteral("重新下载辅助出错"));
    });
    connect(card, &MyAssistCard::deleteRequested, this, [this, card] {
        startDetached(handleDelete(card->assistant()), QStringLiteral("删除辅助出错"));
    });
    connect(card, &MyAssistCard::changeAnswered, this,
            [this, card](bool goOn) { _library->answerChange(card->assistant().id, goOn); });
    connect(card, &MyAssistCard::contextMenuRequested, this, [this, card](const QPoint& at) {
        startDetached(openContextMenu(card->assistant(), at), QStringLiteral("辅助菜单出错"));
    });
    return card;
}

void MyScriptPage::refresh() {
    const MyScriptState& state = _library->state();
    _search->setInitialText(state.searchKeyword);
    _refresh->setEnabled(!state.isLoading);
    _refresh->setIcon(
        LucideIcons::controlIcon(QStringLiteral("refresh-cw"),
                                 state.isLoading ? AppColors::muted : AppColors::textSecondary));
    model()->setScripts(_library->filteredAndSortedScripts(), {});
    // Progress lives beside the list: the cards on screen are bound again.
    grid()->rebindShown();
    // The empty view's texts depend on the keyword: no keyword means the library itself is empty,
    // otherwise the search found nothing.
    if (state.searchKeyword.isEmpty())
        emptyView()->setTexts(QStringLiteral("暂无已下载的辅助"),
                              QStringLiteral("去辅助库添加你需要的辅助吧"));
    else
        emptyView()->setTexts(QStringLiteral("没有找到匹配的辅助"),
                              QStringLiteral("请尝试使用其他关键词搜索"));
    // showState gets the loading flag and the optional error message and picks the view to show.
    showState(state.isLoading, state.errorMessage);
}

// `script` is taken by value, so it survives a rebind or deletion of the card during the await.
QCoro::Task<> MyScriptPage::handleStart(ScriptModel script, bool afresh) {
    QPointer<MyScriptPage> self(this);
    const std::shared_ptr<MyScript> library = _library.shared();
    std::optional<QString> failure;
    if (afresh)
        failure = co_await library->redownloadScript(script.id);
    else
        failure = co_await library->startScript(script.id);
    // A nullopt failure means success. The toast appears only if the page still exists and is the
    // current page, so a start finishing after navigation stays silent.
    if (!self || !Navigator::isCurrentPage(self)) co_return;
    if (!failure)
        ToastHelper::showSuccess(self,
                                 QStringLiteral("正在启动 ") + script.name + QStringLiteral("..."));
    else
        ToastHelper::showError(self, *failure);
}

QCoro::Task<> MyScriptPage::handleDelete(ScriptModel script) {
    QPointer<MyScriptPage> self(this);
    const std::shared_ptr<MyScript> library = _library.shared();
    // The confirmation comes first. A refusal, or a page destroyed while the dialog was open, ends
    // the task before anything is deleted.
    const bool confirmed = co_await confirmDelete(this, script.name);
    if (!confirmed || !self) co_return;
    const std::optional<QString> failure = co_await library->deleteScript(script.id);
    // Unlike handleStart, this checks only that the page still exists, not that it is the current
    // page.
    if (!self) co_return;
    if (!failure) {
        ToastHelper::showSuccess(self, QStringLiteral("已删除 ") + script.name);
        co_return;
    }
    ToastHelper::showError(self, deleteFailureText(*failure));
}

QCoro::Task<> MyScriptPage::openContextMenu(ScriptModel script, QPoint globalPosition) {
    QPointer<MyScriptPage> self(this);
    // Only the details action is filled in for the library menu's entries.
    const QList<ToolCardContextMenu::Entry> entries = ToolCardContextMenu::libraryEntries();
    const std::optional<QString> value =
        co_await ToolCardContextMenu::show(this, globalPosition, entries);
    if (!self) co_return;
    ToolCardContextMenu::Actions actions;
    actions.details = scriptDetailsAction(this, _container, script);
    ToolCardContextMenu::handleAction(value, actions);
}

// The three substrings mean "in use", "the process cannot access" and "access denied". For
// example, "拒绝访问。" gets the in-use advice, while any other message, such as "磁盘已满", becomes
// "删除失败：磁盘已满".
QString MyScriptPage::deleteFailureText(const QString& message) {
    const bool inUse = message.contains(QStringLiteral("正在使用")) ||
                       message.contains(QStringLiteral("进程无法访问")) ||
                       message.contains(QStringLiteral("拒绝访问"));
    return inUse ? QStringLiteral("删除失败：文件正在使用中，请关闭相关程序后重试")
                 : QStringLiteral("删除失败：") + message;
}

}  // namespace tarnwick

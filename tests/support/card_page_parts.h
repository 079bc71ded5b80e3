#pragma once

#include <QLabel>
#include <QList>
#include <QPushButton>
#include <QToolButton>

#include "controls/action_button.h"
#include "controls/app_drop_down.h"
#include "controls/card_grid_view.h"
#include "controls/elided_label.h"
#include "controls/logout_button.h"
#include "controls/search_field.h"
#include "controls/spinner.h"
#include "pages/cards/content_views.h"
#include "pages/cards/empty_view.h"
#include "pages/cards/error_view.h"
#include "pages/cards/loading_view.h"
#include "pages/cards/script_grid_model.h"
#include "pages/cards/tool_card_context_menu.h"
#include "pages/catalog/filter_bar.h"
#include "pages/catalog/script_list_page.h"
#include "pages/catalog/sort_order_arrows.h"
#include "pages/catalog/tool_card.h"
#include "pages/catalog/tool_card_actions.h"
#include "pages/catalog/tool_card_content.h"
#include "pages/library/my_assist_card.h"
#include "pages/library/my_script_page.h"
#include "pages/profile/profile_page.h"
#include "ui_find.h"

// The parts of the card pages (catalog and library), their cards and the profile page as the
// user sees them: each found by its visible text or, where it has none that stays put, by its
// object name, below the page, bar or card it belongs to.
namespace tarnwick::test {

// A card page: the grid, what it shows, the stand-ins and the filter row.
inline CardGridView* gridOf(const QObject* page) {
    return find<CardGridView>(page);
}
// The rows the page's grid shows.
inline ScriptGridModel* modelOf(const QObject* page) {
    auto* model = qobject_cast<ScriptGridModel*>(gridOf(page)->model());
    if (!model)
        detail::failLookup("tarnwick::ScriptGridModel", QString(), page, 0, QStringLiteral("one"),
                           __FILE__, __LINE__);
    return model;
}
// Which of loading, failed, the grid and empty the page shows.
inline ContentViews::View shownViewOf(const QObject* page) {
    const QWidget* shown = find<ContentViews>(page)->currentWidget();
    if (shown == find<LoadingView>(page)) return ContentViews::View::Loading;
    if (shown == find<ErrorView>(page)) return ContentViews::View::Error;
    if (shown == gridOf(page)) return ContentViews::View::Grid;
    return ContentViews::View::Empty;
}
// The card on screen showing the assistant `id`, or none.
template <class Card>
Card* shownCardOf(const QObject* page, const QString& id) {
    for (QWidget* card : gridOf(page)->shownCards()) {
        auto* shown = qobject_cast<Card*>(card);
        if (shown && shown->assistant().id == id) return shown;
    }
    return nullptr;
}
inline ToolCard* catalogCardOf(const ScriptListPage* page, const QString& id) {
    return shownCardOf<ToolCard>(page, id);
}
inline MyAssistCard* libraryCardOf(const MyScriptPage* page, const QString& id) {
    return shownCardOf<MyAssistCard>(page, id);
}
inline ErrorView* errorViewOf(const QObject* page) {
    return find<ErrorView>(page);
}
inline EmptyView* emptyViewOf(const QObject* page) {
    return find<EmptyView>(page);
}
inline QPushButton* retryButtonOf(const QObject* errorView) {
    return find<QPushButton>(errorView, QStringLiteral("重新加载"));
}
// A stand-in's title (the empty view's has a look of its own) and line of advice.
inline QString placeholderTitleOf(const QObject* view) {
    const char* name = qobject_cast<const EmptyView*>(view) ? "emptyTitle" : "placeholderTitle";
    return find<QLabel>(view, QString::fromLatin1(name))->text();
}
inline QString placeholderLineOf(const QObject* view) {
    return find<QLabel>(view, QStringLiteral("placeholderLine"))->text();
}
inline FilterBar* filterBarOf(const QObject* page) {
    return find<FilterBar>(page);
}
inline SearchField* searchFieldOf(const QObject* root) {
    return find<SearchField>(root, QStringLiteral("搜索"));
}
inline QToolButton* refreshButtonOf(const QObject* root) {
    return find<QToolButton>(root, QStringLiteral("刷新"));
}
// The turning arc on the refresh button while the list loads.
inline bool refreshSpinnerShownOf(const QObject* bar) {
    return find<Spinner>(refreshButtonOf(bar))->isVisible();
}
// The catalog's filter row: the tag field, then the sort field (their names carry the choice).
inline AppDropDown* tagDropDownOf(const QObject* bar) {
    return findAt<AppDropDown>(bar, QStringLiteral("dropDown"), 0);
}
inline AppDropDown* sortDropDownOf(const QObject* bar) {
    return findAt<AppDropDown>(bar, QStringLiteral("dropDown"), 1);
}
inline SortOrderArrows* orderArrowsOf(const QObject* bar) {
    return find<SortOrderArrows>(bar);
}

// A library card's buttons.
inline QPushButton* downloadButtonOf(const QObject* card) {
    return find<QPushButton>(card, QStringLiteral("downloadAction"));
}
inline ActionButton* startButtonOf(const QObject* card) {
    return find<ActionButton>(card, QStringLiteral("startAction"));
}
inline ActionButton* deleteButtonOf(const QObject* card) {
    return find<ActionButton>(card, QStringLiteral("deleteAction"));
}
inline QPushButton* continueButtonOf(const QObject* card) {
    return find<QPushButton>(card, QStringLiteral("changeContinue"));
}
inline QPushButton* cancelButtonOf(const QObject* card) {
    return find<QPushButton>(card, QStringLiteral("changeCancel"));
}

// What the card's notice row says, when it is on screen.
inline QString noticeOf(const QObject* card) {
    const QLabel* notice = find<QLabel>(card, QStringLiteral("downloadNotice"));
    return notice->parentWidget()->isVisible() ? notice->text() : QString();
}

// A catalog card's middle and its button.
inline ToolCardContent* contentOf(const QObject* card) {
    return find<ToolCardContent>(card);
}
inline ToolCardActions* actionsOf(const QObject* card) {
    return find<ToolCardActions>(card);
}
inline ElidedLabel* descriptionOf(const QObject* content) {
    return find<ElidedLabel>(content, QStringLiteral("cardDescription"));
}
inline QPushButton* cardButtonOf(const QObject* actions) {
    return find<QPushButton>(actions, QStringLiteral("cardAction"));
}

// A card's menu: its entries top to bottom.
inline QList<QPushButton*> entriesOf(const QObject* menu) {
    return findAll<QPushButton>(menu, QStringLiteral("contextMenuRow"));
}

// The profile page: an entry by its title, and signing out.
inline QPushButton* entryOf(const QObject* page, const QString& title) {
    return find<QPushButton>(page, title);
}
inline QString profileNameOf(const QObject* page) {
    return find<QLabel>(page, QStringLiteral("profilePageName"))->text();
}
inline QString profileIdOf(const QObject* page) {
    return find<QLabel>(page, QStringLiteral("profilePageId"))->text();
}
inline LogoutButton* logoutButtonOf(const QObject* page) {
    return find<LogoutButton>(page);
}

}  // namespace tarnwick::test

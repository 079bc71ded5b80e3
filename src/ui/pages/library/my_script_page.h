#pragma once

#include <QCoroTask>
#include <memory>

#include "models/script_models.h"
#include "pages/cards/card_grid_page.h"
#include "watched.h"

class QToolButton;

namespace tarnwick {

class Auth;
class MyAssistCard;
class MyScript;
class SearchField;

// "/my-scripts": the user's library. The breadcrumb "我的" › "我的辅助", search and refresh, then
// the loading view, the error view, the grid of library cards or the empty view.
class MyScriptPage : public CardGridPage {
    Q_OBJECT
public:
    explicit MyScriptPage(ProviderContainer& container, QWidget* parent = nullptr);

    // The error toast for a failed delete: a file in use gets its own advice.
    static QString deleteFailureText(const QString& message);

private:
    // Starts the assistant and says how that went, while the page is shown.
    // `afresh`: "重新下载" of a file gone or changed after it was verified.
    QCoro::Task<> handleStart(ScriptModel script, bool afresh = false);
    // Asks, then deletes and says how that went.
    QCoro::Task<> handleDelete(ScriptModel script);
    // The card's menu: "详细信息".
    QCoro::Task<> openContextMenu(ScriptModel script, QPoint globalPosition);
    void refresh();
    MyAssistCard* makeCard(QWidget* parent);

    ProviderContainer& _container;
    Watched<MyScript> _library;
    Watched<Auth> _auth;

    SearchField* _search = nullptr;
    QToolButton* _refresh = nullptr;
};

}  // namespace tarnwick

#pragma once

#include <QCoroTask>
#include <memory>

#include "models/script_models.h"
#include "pages/placeholder_views.h"
#include "provider_container.h"
#include "shell/main_shell.h"

class QStackedWidget;
class QToolButton;

namespace tarnwick {

class Auth;
class CardGridView;
class MyAssistCard;
class MyScript;
class ScriptGridModel;
class SearchField;

// "/my-scripts": the user's library. The "我的 > 我的辅助" bar, search and refresh, then the
// loading view, the error view, the grid of library cards or the empty view.
class MyScriptPage : public MainShell {
    Q_OBJECT
public:
    using View = ContentViews::View;

    explicit MyScriptPage(ProviderContainer& container, QWidget* parent = nullptr);

    View shownView() const;
    SearchField* searchField() const { return _search; }
    QToolButton* refreshButton() const { return _refresh; }
    CardGridView* grid() const { return _grid; }
    ScriptGridModel* model() const { return _model; }
    ErrorView* errorView() const { return _errorView; }
    EmptyView* emptyView() const { return _emptyView; }
    MyAssistCard* cardFor(const QString& id) const;

    // Starts the assistant and says how that went, while the page is shown.
    // `afresh`: "重新下载" of a file gone or changed after it was verified.
    QCoro::Task<> handleStart(ScriptModel script, bool afresh = false);
    // Asks, then deletes and says how that went.
    QCoro::Task<> handleDelete(ScriptModel script);
    // The card's menu: "详细信息".
    QCoro::Task<> openContextMenu(ScriptModel script, QPoint globalPosition);
    // The error toast for a failed delete: a file in use gets its own advice.
    static QString deleteFailureText(const QString& message);

private:
    void refresh();
    MyAssistCard* makeCard(QWidget* parent);

    ProviderContainer& _container;
    std::shared_ptr<MyScript> _library;
    ProviderSubscription _librarySubscription;
    std::shared_ptr<Auth> _auth;
    ProviderSubscription _authSubscription;

    SearchField* _search;
    QToolButton* _refresh;
    ContentViews* _views;
    LoadingView* _loadingView;
    ErrorView* _errorView;
    CardGridView* _grid;
    EmptyView* _emptyView;
    ScriptGridModel* _model;
};

}  // namespace tarnwick

#pragma once

#include <QCoroTask>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <vector>

#include "models/client_version.h"
#include "watched.h"

namespace tarnwick {

class Auth;
class Navigator;
class NavigatorKey;
class ProviderContainer;
class ShownRoute;
class ThemeFollower;

// The root view: the client's one top-level window, a frameless frame around the route stack
// that starts on "/" (the login page).
class MyApp : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDefaultWidth = 1000;
    static constexpr int kDefaultHeight = 700;
    // How long the window stays hidden in the tray before its pages are given back.
    static constexpr int kReleaseDelayMs = 3000;
    static constexpr int kTrimDelayMs = 1000;

    // The navigator registers itself with `navigatorKey` while it lives.
    explicit MyApp(ProviderContainer& container,
                   std::shared_ptr<NavigatorKey> navigatorKey = nullptr, QWidget* parent = nullptr);

    ~MyApp() override;

    // Hidden in the tray: the signed-in pages and the image caches are given back; the notifiers
    // they showed stay, and showing the window builds the pages again from them.
    void releaseWhileHidden();
    // Start-up's update check has ended: `offer`, when it is an update, is shown over the route
    // on screen, then updateCheckFinished says the check is over.
    void finishUpdateCheck(const std::optional<ClientVersionCheckResponse>& offer);

Q_SIGNALS:
    // The first frame is on screen (emitted once, on the next turn of the event loop).
    void firstFrameShown();
    // The update check that start-up runs after the first frame has finished.
    void updateCheckFinished();
    // The pages were given back while the window was hidden.
    void pagesReleased();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The window's own close request (Alt+F4, the taskbar): ignored while a forced update shows;
    // the close flow on the main frame; on the sign-in pages the remembered choice, else the
    // window hides to the tray (or the client quits where there is no tray).
    void handleCloseRequest();
    // An expired sign-in while the main frame shows: back to the login page, with a word.
    void returnToLogin(const QString& username);

    ProviderContainer& _container;
    Watched<Auth> _auth;
    Navigator* _navigator;
    Watched<ShownRoute> _shownRoute;
    QTimer _releaseTimer;
    std::vector<ProviderSubscription> _heldWhileReleased;
    bool _firstFrameSeen = false;
    ThemeFollower* _themeFollower = nullptr;
};

}  // namespace tarnwick

#pragma once

#include <QCoroTask>
#include <QFrame>
#include <QPointer>
#include <QPushButton>
#include <functional>
#include <memory>
#include <optional>

#include "models/user_model.h"
#include "watched.h"

namespace tarnwick {

class Auth;
class ProfileMenuContent;

// The account's pop-up under the top bar's person button: 320 wide, its top-right corner 8 below
// the button's bottom-right. A press outside closes it (and still reaches what it pressed), so
// does Esc, a binding row and the logout button.
class ProfileMenu : public QObject {
    Q_OBJECT
public:
    using LogoutCallback = std::function<QCoro::Task<>()>;
    ProfileMenu(ProviderContainer& container, QWidget* trigger, LogoutCallback onLogout);
    ~ProfileMenu() override;

    void toggle();
    bool isOpen() const { return !_panel.isNull(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The rows' and the button's steps, as a press runs them.
    QCoro::Task<> bindPhone();
    QCoro::Task<> bindEmail();
    QCoro::Task<> logout();

    void showMenu();
    void hideMenu();
    void place();
    void rebuild();
    void copyId(const QString& id);

    ProviderContainer& _container;
    QPointer<QWidget> _trigger;
    LogoutCallback _onLogout;
    Watched<Auth> _auth;
    QPointer<ProfileMenuContent> _panel;
};

}  // namespace tarnwick

#pragma once

#include <QCoroTask>
#include <memory>

#include "shell/main_shell.h"
#include "watched.h"

class QLabel;
class QPushButton;

namespace tarnwick {

class Auth;
class LogoutButton;

// "/profile": who is signed in, a few entries, and signing out.
class ProfilePage : public MainShell {
    Q_OBJECT
public:
    explicit ProfilePage(ProviderContainer& container, QWidget* parent = nullptr);

    QCoro::Task<> logout();

private:
    void refresh();

    ProviderContainer& _container;
    Watched<Auth> _auth;
    QLabel* _name;
    QLabel* _idLabel;
    QList<QPushButton*> _entries;
    LogoutButton* _logout;
};

}  // namespace tarnwick

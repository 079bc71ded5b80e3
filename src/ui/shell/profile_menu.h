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

// "ID: …" and a copy icon; a press copies the ID.
class UserIdTile : public QPushButton {
    Q_OBJECT
public:
    explicit UserIdTile(const QString& id, QWidget* parent = nullptr);
};

// Avatar, name (or "用户") and, with a user, the ID tile, on a light-orange band.
class UserProfileHeader : public QFrame {
    Q_OBJECT
public:
    UserProfileHeader(const std::optional<UserModel>& user, std::function<void(QString)> onCopy,
                      QWidget* parent = nullptr);
    // Puts the focus on the ID tile; false when there is none (no user).
    bool focusIdTile();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    UserIdTile* _idTile = nullptr;
};

// A row of the binding section: icon, title, and the value or "绑定" at the right.
class BindingRow : public QPushButton {
    Q_OBJECT
public:
    BindingRow(const QString& icon, const QString& title, const QString& value,
               QWidget* parent = nullptr);
};

// The phone and e-mail rows.
class BindingOptionsSection : public QWidget {
    Q_OBJECT
public:
    BindingOptionsSection(const std::optional<UserModel>& user, QWidget* parent = nullptr);
    void focusPhoneRow(Qt::FocusReason reason);

Q_SIGNALS:
    void phoneRequested();
    void emailRequested();

private:
    BindingRow* _phone;
    BindingRow* _email;
};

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

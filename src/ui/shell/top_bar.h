#pragma once

#include <QCoroTask>
#include <QFrame>
#include <memory>

#include "watched.h"

class QToolButton;

namespace tarnwick {

class Auth;
class ProfileMenu;
class WindowButtons;

// The bar across the signed-in window: logo and product name, customer service, settings and
// profile, and the window buttons. The whole bar drags the window.
class TopBar : public QFrame {
    Q_OBJECT
public:
    static constexpr int kHeight = 64;

    explicit TopBar(ProviderContainer& container, QWidget* parent = nullptr);

private:
    // The sign-out action the profile menu runs once the user has confirmed: sign out, bring
    // the window back to the login geometry and, 300 ms later, return to the login route.
    QCoro::Task<> signOut();
    void openCustomerService();
    void openSettings();
    // The close flow: the remembered choice, or the close confirmation.
    void requestClose();

    ProviderContainer& _container;
    Watched<Auth> _auth;
    QToolButton* _customerService;
    QToolButton* _settings;
    QToolButton* _profile;
    WindowButtons* _windowButtons;
    ProfileMenu* _profileMenu;
};

}  // namespace tarnwick

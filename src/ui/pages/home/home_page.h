#pragma once

#include <QWidget>

#include "watched.h"

namespace tarnwick {

class Auth;

// "/home": the frame with an empty content area.
class HomePage : public QWidget {
    Q_OBJECT
public:
    explicit HomePage(ProviderContainer& container, QWidget* parent = nullptr);

private:
    Watched<Auth> _auth;
};

}  // namespace tarnwick

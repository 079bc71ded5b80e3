#pragma once

#include <QWidget>

namespace tarnwick {

class ProviderContainer;

// The root view: the client's one top-level window. Until the routed pages exist it shows
// the product name on the login-sized window.
class MyApp : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDefaultWidth = 1000;
    static constexpr int kDefaultHeight = 700;

    explicit MyApp(ProviderContainer& container, QWidget* parent = nullptr);

private:
    ProviderContainer& _container;
};

}  // namespace tarnwick

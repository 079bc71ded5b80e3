#pragma once

#include <QCoroTask>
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

Q_SIGNALS:
    // The update check that follows the first frame has finished.
    void updateCheckFinished();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QCoro::Task<> _checkForUpdate();

    ProviderContainer& _container;
    bool _firstFrameSeen = false;
};

}  // namespace tarnwick

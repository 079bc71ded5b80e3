#pragma once

#include <QDialog>
#include <memory>

#include "provider_container.h"

class QVBoxLayout;
class QHBoxLayout;

namespace tarnwick {

class SystemConfig;
class UrlOpener;

// "客服": the operator's text and contact link from the server configuration. Shows a spinner
// until the configuration has arrived and switches to the text without being reopened.
class CustomerServiceDialog : public QDialog {
    Q_OBJECT
public:
    CustomerServiceDialog(ProviderContainer& container, std::shared_ptr<UrlOpener> opener,
                          QWidget* parent = nullptr);

    bool isWaiting() const { return _waiting; }
    QString bodyText() const;
    QStringList buttonLabels() const;
    // Runs the contact button, as a press on it does.
    void contact();

private:
    void rebuild();
    void fitContent();

    std::shared_ptr<SystemConfig> _config;
    std::shared_ptr<UrlOpener> _opener;
    QVBoxLayout* _body;
    QHBoxLayout* _buttons;
    bool _waiting = true;
};

}  // namespace tarnwick

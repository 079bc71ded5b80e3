#pragma once

#include <memory>

#include "controls/dialog_frame.h"
#include "provider_container.h"

class QHBoxLayout;
class QVBoxLayout;

namespace tarnwick {

class SystemConfig;
class UrlOpener;

// "客服": the operator's text and contact link from the server configuration. Shows a spinner
// until the configuration has arrived and switches to the text without being reopened.
class CustomerServiceDialog : public DialogFrame {
    Q_OBJECT
public:
    CustomerServiceDialog(ProviderContainer& container, std::shared_ptr<UrlOpener> opener,
                          QWidget* over);

    bool isWaiting() const { return _waiting; }
    QString bodyText() const;

private:
    void rebuild();
    // What a press on the contact button does.
    void contact();

    std::shared_ptr<SystemConfig> _config;
    std::shared_ptr<UrlOpener> _opener;
    QVBoxLayout* _content;
    QHBoxLayout* _buttons;
    bool _waiting = true;
};

}  // namespace tarnwick

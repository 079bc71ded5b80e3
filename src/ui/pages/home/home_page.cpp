/*
 * Shows the main frame with no page content, and repaints when the auth state changes.
 */
#include "pages/home/home_page.h"

#include <QVBoxLayout>

#include "auth/auth_provider.h"
#include "shell/main_layout.h"

namespace tarnwick {

HomePage::HomePage(ProviderContainer& container, QWidget* parent) : QWidget(parent) {
    _auth = Watched(container, authProvider);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new MainLayout(container, nullptr, this));
    // Only a repaint; the frame's contents are not rebuilt.
    connect(_auth.get(), &Auth::stateChanged, this, [this] { update(); });
}

}  // namespace tarnwick

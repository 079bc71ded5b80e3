#include "shell/my_app.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tarnwick {

MyApp::MyApp(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), _container(container) {
    setWindowTitle(QStringLiteral("塔恩维克"));
    resize(kDefaultWidth, kDefaultHeight);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("塔恩维克"), this);
    title->setAlignment(Qt::AlignCenter);
    QFont font = title->font();
    font.setPointSize(28);
    font.setBold(true);
    title->setFont(font);
    layout->addWidget(title);
}

}  // namespace tarnwick

/*
 * Shows a placeholder window with the product name and starts the tray in the background. After
 * the first paint it runs the update check once and emits updateCheckFinished when the check ends.
 */
#include "shell/my_app.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "app_logger.h"
#include "detached_task.h"
#include "shell/tray_service.h"
#include "update/update_notifier.h"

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
    startDetached(TrayService::instance().initialize(), QStringLiteral("初始化托盘失败"));
}

void MyApp::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (_firstFrameSeen) return;
    _firstFrameSeen = true;
    // After the first frame: the first route is always on screen before any update prompt.
    QTimer::singleShot(
        0, this, [this] { startDetached(_checkForUpdate(), QStringLiteral("检查更新异常")); });
}

// The QPointer keeps the coroutine from touching the window if it was destroyed while the check
// was pending; in that case no signal is sent.
QCoro::Task<> MyApp::_checkForUpdate() {
    QPointer<MyApp> self(this);
    const auto notifier = _container.read(updateNotifierProvider);
    const auto response = co_await notifier->checkForUpdate();
    if (!self) co_return;
    // A found update is only written to the log here, with an empty version text when the response
    // has none.
    if (response && response->hasUpdate)
        AppLogger::error(QStringLiteral("发现新版本: ") +
                         response->latestVersion.value_or(QString()));
    Q_EMIT updateCheckFinished();
}

}  // namespace tarnwick

/*
 * Builds the failed-load placeholder and picks its wording from the failure's message. Network
 * failures get fixed text, and any other failure is shown in its own words under a different
 * title. The retry button runs the callback given at construction.
 */
#include "pages/cards/error_view.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "controls/server_text.h"
#include "pages/cards/placeholder_parts.h"

namespace tarnwick {

using placeholder::mutedIcon;
using placeholder::textLine;

ErrorView::ErrorView(std::function<void()> onRetry, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("errorView"));
    auto* column = new QVBoxLayout(this);
    column->setSpacing(0);
    column->addStretch();
    column->addWidget(mutedIcon(QStringLiteral("wifi-off"), 80, this), 0, Qt::AlignHCenter);
    column->addSpacing(16);
    _title = textLine(QStringLiteral("网络连接失败"), "placeholderTitle", this);
    column->addWidget(_title);
    column->addSpacing(8);
    _line = textLine(QStringLiteral("请检查网络设置后重试"), "placeholderLine", this);
    // Plain text, so a service message that contains markup is shown literally and not rendered.
    _line->setTextFormat(Qt::PlainText);
    _line->setWordWrap(true);
    column->addWidget(_line);
    column->addSpacing(24);
    _retry = new QPushButton(QStringLiteral("重新加载"), this);
    _retry->setProperty("role", QStringLiteral("primary"));
    _retry->setCursor(Qt::PointingHandCursor);
    // The callback is moved into the lambda; if it is empty, the button does nothing.
    connect(_retry, &QPushButton::clicked, this, [onRetry = std::move(onRetry)] {
        if (onRetry) onRetry();
    });
    column->addWidget(_retry, 0, Qt::AlignHCenter);
    column->addStretch();
}

void ErrorView::setMessage(const QString& message) {
    // The network's own failures say so in their words ("网络连接失败", "网络连接超时",
    // "网络错误: ..."); everything else is the service answering wrongly or refusing.
    const bool network = message.isEmpty() || message.contains(QStringLiteral("网络"));
    // An empty message also counts as a network failure, and so does any message that contains 网络
    // anywhere.
    _title->setText(network ? QStringLiteral("网络连接失败") : QStringLiteral("加载失败"));
    // A message that is not about the network goes through boundedText with a limit of 300 before
    // it is displayed.
    _line->setText(network ? QStringLiteral("请检查网络设置后重试") : boundedText(message, 300));
    // Assistive tools get the same line that is on screen, whichever branch set it.
    setAccessibleDescription(_line->text());
}

}  // namespace tarnwick

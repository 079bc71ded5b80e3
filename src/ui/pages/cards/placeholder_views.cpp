#include "pages/cards/placeholder_views.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "controls/server_text.h"
#include "controls/spinner.h"
#include "theme/app_colors.h"
#include "theme/lucide_icons.h"

namespace tarnwick {

namespace {
// The icon is fixed to size × size so the layout keeps it square, and it is drawn in the muted
// colour.
QLabel* mutedIcon(const QString& file, int size, QWidget* parent) {
    auto* icon = new QLabel(parent);
    icon->setObjectName(QStringLiteral("placeholderIcon"));
    icon->setFixedSize(size, size);
    LucideIcons::show(icon, LucideIcons::controlIcon(file, AppColors::muted), size);
    return icon;
}

// The label is centred and wrapping; the object name is what the style sheet selects on.
QLabel* textLine(const QString& text, const char* objectName, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(objectName));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}
}  // namespace

LoadingView::LoadingView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("loadingView"));
    auto* column = new QVBoxLayout(this);
    // A centred spinner whose accessible name announces the loading state to assistive tools.
    auto* spinner = new Spinner(36, 3, AppColors::primary, this);
    spinner->setAccessibleName(QStringLiteral("加载中"));
    column->addWidget(spinner, 0, Qt::AlignCenter);
}

ErrorView::ErrorView(std::function<void()> onRetry, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("errorView"));
    auto* column = new QVBoxLayout(this);
    column->setSpacing(0);
    // The stretches at both ends centre the column; spacing 0 leaves only the explicit 16, 8 and
    // 24 pixel gaps.
    column->addStretch();
    column->addWidget(mutedIcon(QStringLiteral("wifi-off"), 80, this), 0, Qt::AlignHCenter);
    column->addSpacing(16);
    _title = textLine(QStringLiteral("网络连接失败"), "placeholderTitle", this);
    column->addWidget(_title);
    column->addSpacing(8);
    _line = textLine(QStringLiteral("请检查网络设置后重试"), "placeholderLine", this);
    // Plain text, so markup in a service message is shown literally.
    _line->setTextFormat(Qt::PlainText);
    _line->setWordWrap(true);
    column->addWidget(_line);
    column->addSpacing(24);
    _retry = new QPushButton(QStringLiteral("重新加载"), this);
    _retry->setProperty("role", QStringLiteral("primary"));
    _retry->setCursor(Qt::PointingHandCursor);
    // The callback is moved into the lambda, and an empty one makes the button do nothing.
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
    // An empty message, or any message that contains 网络, gets the network wording; anything else
    // reads 加载失败 above the message.
    _title->setText(network ? QStringLiteral("网络连接失败") : QStringLiteral("加载失败"));
    // A message that is not about the network goes through boundedText with a limit of 300 before
    // it is displayed.
    _line->setText(network ? QStringLiteral("请检查网络设置后重试") : boundedText(message, 300));
    // The accessible description follows whatever the line now shows.
    setAccessibleDescription(_line->text());
}

EmptyView::EmptyView(const QString& iconFile, int iconSize, const QString& title,
                     const QString& text, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("emptyView"));
    auto* column = new QVBoxLayout(this);
    column->setSpacing(0);
    column->addStretch();
    // The icon file and size come from the page, so each page can choose its own picture.
    column->addWidget(mutedIcon(iconFile, iconSize, this), 0, Qt::AlignHCenter);
    column->addSpacing(16);
    _title = textLine(title, "emptyTitle", this);
    column->addWidget(_title);
    column->addSpacing(8);
    _line = textLine(text, "placeholderLine", this);
    column->addWidget(_line);
    column->addStretch();
}

// Only the texts change; the icon stays as it was constructed.
void EmptyView::setTexts(const QString& title, const QString& text) {
    _title->setText(title);
    _line->setText(text);
}

ContentViews::ContentViews(QWidget* parent) : QStackedWidget(parent) {
    setObjectName(QStringLiteral("contentViews"));
}

void ContentViews::setViews(QWidget* loading, QWidget* error, QWidget* grid, QWidget* empty) {
    QWidget* views[] = {loading, error, grid, empty};
    // Slot i takes the view for View value i, so callers pass the views in the enum's order.
    for (int i = 0; i < 4; ++i) {
        _views[i] = views[i];
        addWidget(views[i]);
    }
}

void ContentViews::choose(bool loading, bool failed, bool hasRows) {
    // Loading outranks a failure, and a failure outranks rows: loading and failed both true still
    // shows the spinner.
    const View view = loading   ? View::Loading
                      : failed  ? View::Error
                      : hasRows ? View::Grid
                                : View::Empty;
    // The enum value is the slot index; for example, View::Grid is slot 2, the grid passed third
    // to setViews.
    setCurrentWidget(_views[static_cast<int>(view)]);
}

}  // namespace tarnwick

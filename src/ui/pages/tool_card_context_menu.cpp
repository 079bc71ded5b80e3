/*
 * A popup menu of four tool-card actions that a caller awaits as a coroutine. show closes any menu
 * already open, places a new one inside the context's window, records it as the current menu and
 * waits for its finished signal. A row click, Enter on a focused row, hiding and destruction all
 * call finish, which emits once per menu. The signal carries the row's value, or an empty string
 * when nothing was chosen. handleAction then maps a chosen value onto the matching callback in
 * Actions.
 */
#include "pages/tool_card_context_menu.h"

#include <qcorosignal.h>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

#include "theme/app_colors.h"
#include "theme/lucide_icons.h"

namespace tarnwick {

namespace {
// A single function-local slot for the open menu; the QPointer reads null once that menu is
// deleted.
QPointer<ToolCardContextMenu>& currentMenu() {
    static QPointer<ToolCardContextMenu> menu;
    return menu;
}

struct Entry {
    const char* value;
    const char16_t* label;
    const char* icon;
    bool danger;
};
// Array order is the menu order; the "report" row also gets a divider above it and the danger
// styling.
constexpr Entry kEntries[] = {
    {"download", u"下载辅助", "download", false},
    {"favorite", u"收藏辅助", "star", false},
    {"share", u"分享辅助", "share-2", false},
    {"report", u"举报辅助", "flag", true},
};
}  // namespace

ToolCardContextMenu::ToolCardContextMenu(QWidget* parent)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("contextMenu"));
    // Closing deletes the menu, and the destructor's finish then reports "nothing chosen" if no
    // row was picked.
    setAttribute(Qt::WA_DeleteOnClose);
    setAccessibleName(QStringLiteral("辅助菜单"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(0);
    for (const Entry& entry : kEntries) {
        const QString value = QString::fromLatin1(entry.value);
        if (value == QLatin1String("report")) {
            auto* divider = new QFrame(this);
            divider->setObjectName(QStringLiteral("contextMenuDivider"));
            divider->setFixedHeight(1);
            column->addWidget(divider);
        }
        auto* row = new QPushButton(QString::fromUtf16(entry.label), this);
        row->setObjectName(QStringLiteral("contextMenuRow"));
        row->setProperty("danger", entry.danger);
        row->setProperty("value", value);
        row->setFixedHeight(48);
        row->setIconSize(QSize(18, 18));
        row->setIcon(LucideIcons::controlIcon(
            QString::fromLatin1(entry.icon),
            entry.danger ? AppColors::errorText : AppColors::textSecondary));
        row->setCursor(Qt::PointingHandCursor);
        connect(row, &QPushButton::clicked, this, [this, value] { choose(value); });
        column->addWidget(row);
        _entries << row;
    }
    setFixedWidth(180);
}

ToolCardContextMenu::~ToolCardContextMenu() {
    // Gone with its window, unchosen: the one waiting still hears of it.
    finish(QString());
}

ToolCardContextMenu* ToolCardContextMenu::current() {
    return currentMenu().data();
}

QCoro::Task<std::optional<QString>> ToolCardContextMenu::show(QWidget* context,
                                                              QPoint globalPosition) {
    // Only one menu is open at a time; closing the previous one makes its waiter receive nullopt
    // through its hide handler.
    if (ToolCardContextMenu* open = current()) open->close();
    if (!context) co_return std::nullopt;
    QPointer<ToolCardContextMenu> menu = new ToolCardContextMenu(context->window());
    menu->adjustSize();
    // Inside the window, so that the whole menu can be reached.
    const QWidget* window = context->window();
    const QRect area(window->mapToGlobal(QPoint(0, 0)), window->size());
    QPoint at = globalPosition;
    // The menu is clamped into the window. For a window spanning x 100 to 899, a 180-wide menu and
    // a press at x 850, the menu is placed at min(850, 719) = 719.
    at.setX(qMax(area.left(), qMin(at.x(), area.right() - menu->width())));
    at.setY(qMax(area.top(), qMin(at.y(), area.bottom() - menu->height())));
    menu->move(at);
    currentMenu() = menu.data();
    menu->QWidget::show();
    menu->_entries.first()->setFocus(Qt::PopupFocusReason);
    // finish emits at most once per menu, so this resumes once; an empty value, meaning nothing
    // was chosen, becomes nullopt.
    const QString value = co_await qCoro(menu.data(), &ToolCardContextMenu::finished);
    co_return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
}

void ToolCardContextMenu::handleAction(const std::optional<QString>& value,
                                       const Actions& actions) {
    if (!value) return;
    // An unknown value maps to nullptr, and an empty std::function is skipped, so neither case
    // calls anything.
    const std::function<void()>* action = *value == QLatin1String("download")   ? &actions.download
                                          : *value == QLatin1String("favorite") ? &actions.favorite
                                          : *value == QLatin1String("report")   ? &actions.report
                                          : *value == QLatin1String("share")    ? &actions.share
                                                                                : nullptr;
    if (action && *action) (*action)();
}

// finish runs before close, so the chosen value goes out first and the empty value from hideEvent
// is then dropped.
void ToolCardContextMenu::choose(const QString& value) {
    finish(value);
    close();
}

// The first call wins; later calls, from hiding or destruction, do nothing.
void ToolCardContextMenu::finish(const QString& value) {
    if (_finished) return;
    _finished = true;
    Q_EMIT finished(value);
}

void ToolCardContextMenu::keyPressEvent(QKeyEvent* event) {
    // at is -1 when the focus is not on a row.
    const int at = static_cast<int>(_entries.indexOf(focusWidget()));
    switch (event->key()) {
        case Qt::Key_Escape:
            close();
            return;
        case Qt::Key_Up:
        case Qt::Key_Down: {
            const int step = event->key() == Qt::Key_Up ? -1 : 1;
            const int n = static_cast<int>(_entries.size());
            // Focus wraps around: with 4 rows, Up from row 0 gives (-1 + 4) % 4 = 3. With no row
            // focused, both Up and Down go to row 0.
            _entries[((at < 0 ? 0 : at + step) + n) % n]->setFocus(Qt::TabFocusReason);
            return;
        }
        case Qt::Key_Home:
            _entries.first()->setFocus(Qt::TabFocusReason);
            return;
        case Qt::Key_End:
            _entries.last()->setFocus(Qt::TabFocusReason);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter clicks the focused row, which chooses it exactly as a mouse click would.
            if (at >= 0) _entries[at]->click();
            return;
        default:
            QFrame::keyPressEvent(event);
    }
}

void ToolCardContextMenu::hideEvent(QHideEvent* event) {
    QFrame::hideEvent(event);
    // Reports "nothing chosen" unless a row already finished the menu.
    finish(QString());
    // A popup closed by a press outside is only hidden: make sure it goes.
    close();
}

}  // namespace tarnwick

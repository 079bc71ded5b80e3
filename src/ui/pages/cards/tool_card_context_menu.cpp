/*
 * Shows a popup menu of actions for a tool card and reports the chosen entry's value to a
 * coroutine waiting on it. show closes any menu already open, builds the new one inside the card's
 * window, records it as the current menu and awaits finished. choose, hideEvent and the destructor
 * all go through finish, which emits finished once, with the chosen value or with an empty string
 * meaning no choice. handleAction then maps that value onto the caller's callbacks.
 */
#include "pages/cards/tool_card_context_menu.h"

#include <qcorosignal.h>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

#include "theme/app_colors.h"
#include "theme/lucide_icons.h"

namespace tarnwick {

namespace {
// A function-local static holds the open menu; the QPointer turns null when that menu is deleted,
// so current() never returns a deleted menu.
QPointer<ToolCardContextMenu>& currentMenu() {
    static QPointer<ToolCardContextMenu> menu;
    return menu;
}

}  // namespace

QList<ToolCardContextMenu::Entry> ToolCardContextMenu::catalogEntries(bool inLibrary) {
    QList<Entry> entries{
        {QStringLiteral("download"), QStringLiteral("下载辅助"), QStringLiteral("download")},
        {QStringLiteral("favorite"), QStringLiteral("收藏辅助"), QStringLiteral("star")},
        {QStringLiteral("share"), QStringLiteral("分享辅助"), QStringLiteral("share-2")},
    };
    // details is added between share and report only when the script is in the library.
    if (inLibrary) entries += libraryEntries();
    // report comes last and is the danger entry, so the constructor draws a divider above it and
    // uses the error colour for it.
    entries.append(
        {QStringLiteral("report"), QStringLiteral("举报辅助"), QStringLiteral("flag"), true});
    return entries;
}

QList<ToolCardContextMenu::Entry> ToolCardContextMenu::libraryEntries() {
    return {{QStringLiteral("details"), QStringLiteral("详细信息"), QStringLiteral("info")}};
}

ToolCardContextMenu::ToolCardContextMenu(QWidget* parent, const QList<Entry>& entries)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("contextMenu"));
    // The menu is deleted once it is closed, whether by a choice or by a dismissal.
    setAttribute(Qt::WA_DeleteOnClose);
    setAccessibleName(QStringLiteral("辅助菜单"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(0);
    for (const Entry& entry : entries) {
        const QString value = entry.value;
        // A danger entry gets a one-pixel divider above it.
        if (entry.danger) {
            auto* divider = new QFrame(this);
            divider->setObjectName(QStringLiteral("contextMenuDivider"));
            divider->setFixedHeight(1);
            column->addWidget(divider);
        }
        auto* row = new QPushButton(entry.label, this);
        row->setObjectName(QStringLiteral("contextMenuRow"));
        row->setProperty("danger", entry.danger);
        // value is a per-row copy, so each row's click reports its own entry's value.
        row->setProperty("value", value);
        row->setFixedHeight(48);
        row->setIconSize(QSize(18, 18));
        row->setIcon(LucideIcons::controlIcon(
            entry.icon, entry.danger ? AppColors::errorText : AppColors::textSecondary));
        row->setCursor(Qt::PointingHandCursor);
        connect(row, &QPushButton::clicked, this, [this, value] { choose(value); });
        column->addWidget(row);
        // _entries keeps the rows in display order for the arrow, Home, End and Enter keys.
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
                                                              QPoint globalPosition,
                                                              QList<Entry> entries) {
    // Only one menu is open at a time: closing the old one makes it finish with an empty value, so
    // the caller waiting on it resumes with nullopt.
    if (ToolCardContextMenu* open = current()) open->close();
    // Returning early on an empty list also ensures the menu has at least one row for the first()
    // call below.
    if (!context || entries.isEmpty()) co_return std::nullopt;
    // The menu is parented to the card's top-level window, which is also the area it is clamped
    // to.
    QPointer<ToolCardContextMenu> menu = new ToolCardContextMenu(context->window(), entries);
    menu->adjustSize();
    // Inside the window, so that the whole menu can be reached.
    const QWidget* window = context->window();
    const QRect area(window->mapToGlobal(QPoint(0, 0)), window->size());
    QPoint at = globalPosition;
    // The menu is clamped inside the window: a window at x 100 and 800 wide has right edge 899, so
    // a 180-wide menu asked for at x 850 moves to 719.
    at.setX(qMax(area.left(), qMin(at.x(), area.right() - menu->width())));
    at.setY(qMax(area.top(), qMin(at.y(), area.bottom() - menu->height())));
    menu->move(at);
    currentMenu() = menu.data();
    // Qualified because the class declares its own show with other parameters, which hides
    // QWidget::show.
    menu->QWidget::show();
    menu->_entries.first()->setFocus(Qt::PopupFocusReason);
    // Suspends until finished fires; the empty value from any close without a choice becomes
    // nullopt.
    const QString value = co_await qCoro(menu.data(), &ToolCardContextMenu::finished);
    co_return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
}

void ToolCardContextMenu::handleAction(const std::optional<QString>& value,
                                       const Actions& actions) {
    // nullopt means the menu was dismissed, so nothing runs.
    if (!value) return;
    // An unknown value selects no action, and an empty callback for a known value is skipped too.
    const std::function<void()>* action = *value == QLatin1String("download")   ? &actions.download
                                          : *value == QLatin1String("favorite") ? &actions.favorite
                                          : *value == QLatin1String("report")   ? &actions.report
                                          : *value == QLatin1String("share")    ? &actions.share
                                          : *value == QLatin1String("details")  ? &actions.details
                                                                                : nullptr;
    if (action && *action) (*action)();
}

void ToolCardContextMenu::choose(const QString& value) {
    // finish runs before close: close hides the menu, and the empty-value finish in hideEvent is
    // then ignored.
    finish(value);
    close();
}

void ToolCardContextMenu::finish(const QString& value) {
    // The flag limits finished to one emission, although choose, hideEvent and the destructor all
    // call finish.
    if (_finished) return;
    _finished = true;
    Q_EMIT finished(value);
}

void ToolCardContextMenu::keyPressEvent(QKeyEvent* event) {
    // at is -1 when the focus is on none of the rows.
    const int at = static_cast<int>(_entries.indexOf(focusWidget()));
    switch (event->key()) {
        case Qt::Key_Escape:
            close();
            return;
        case Qt::Key_Up:
        case Qt::Key_Down: {
            const int step = event->key() == Qt::Key_Up ? -1 : 1;
            const int n = static_cast<int>(_entries.size());
            // Wraps both ways: with 4 rows, Up from row 0 gives (−1+4)%4 = 3 and Down from row 3
            // gives 0; with no row focused, both keys go to row 0.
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
            // Enter clicks the focused row, which chooses it through the row's click handler; with
            // no row focused it does nothing.
            if (at >= 0) _entries[at]->click();
            return;
        default:
            QFrame::keyPressEvent(event);
    }
}

void ToolCardContextMenu::hideEvent(QHideEvent* event) {
    QFrame::hideEvent(event);
    // A hide without a choice still resumes the waiting caller, with an empty value.
    finish(QString());
    // A popup closed by a press outside is only hidden: make sure it goes.
    close();
}

}  // namespace tarnwick

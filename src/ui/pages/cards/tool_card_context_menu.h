#pragma once

#include <QCoroTask>
#include <QFrame>
#include <QPoint>
#include <QPushButton>
#include <functional>
#include <optional>

namespace tarnwick {

// The right-click menu of an assistant's card. A catalog card's: "下载辅助", "收藏辅助",
// "分享辅助", for an assistant in the library "详细信息", then a divider and "举报辅助"; a library
// card's: "详细信息". It opens at a point, closes on a choice, on a press outside or on Esc, and
// answers with the chosen entry's value ("download", "favorite", "share", "details", "report").
class ToolCardContextMenu : public QFrame {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> download;
        std::function<void()> favorite;
        std::function<void()> report;
        std::function<void()> share;
        std::function<void()> details;
    };
    struct Entry {
        QString value;
        QString label;
        QString icon;
        bool danger = false;  // in the error colour, after a divider
    };
    static QList<Entry> catalogEntries(bool inLibrary);
    static QList<Entry> libraryEntries();

    // Opens the menu over `context`'s window at `globalPosition` (kept inside that window) and
    // waits for the choice; nothing when it closes without one.
    static QCoro::Task<std::optional<QString>> show(QWidget* context, QPoint globalPosition,
                                                    QList<Entry> entries);
    // Runs the action that belongs to `value`; nothing for no value or an unknown one.
    static void handleAction(const std::optional<QString>& value, const Actions& actions);

    // The menu on screen now, if any.
    static ToolCardContextMenu* current();
    ~ToolCardContextMenu() override;

Q_SIGNALS:
    void finished(const QString& value);  // empty: closed without a choice

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    ToolCardContextMenu(QWidget* parent, const QList<Entry>& entries);
    void choose(const QString& value);
    void finish(const QString& value);

    QList<QPushButton*> _entries;
    bool _finished = false;
};

}  // namespace tarnwick

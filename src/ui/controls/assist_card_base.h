#pragma once

#include <QMargins>
#include <QWidget>
#include <functional>

#include "models/script_models.h"

class QLabel;
class QHBoxLayout;
class QVBoxLayout;

namespace tarnwick {

class ElidedLabel;

// The frame every assistant card shares: a white rounded card with a soft shadow holding the
// header (icon box, name, version), up to three tag chips, a separator, the content view and
// the actions view. With a tap callback the whole card is a pointer target.
//
// The widget reaches `shadowOutset()` beyond the card on each side so that its shadow is drawn
// by the card itself; the card proper is `cardRect()`.
class AssistCardBase : public QWidget {
    Q_OBJECT
public:
    explicit AssistCardBase(QWidget* parent = nullptr);

    static QMargins shadowOutset() { return {12, 8, 12, 16}; }
    QRect cardRect() const { return rect().marginsRemoved(shadowOutset()); }

    // The assistant the card shows: name, version, tags and the accessible name.
    void setAssistant(const ScriptModel& script);
    const ScriptModel& assistant() const { return _script; }

    // The views below the separator; the card owns them. A card without an icon view shows a
    // puzzle piece in the primary colour.
    void setContentView(QWidget* content);
    void setActionsView(QWidget* actions);
    void setIconView(QWidget* icon);
    void setTapCallback(std::function<void()> onTap);

    // Catalog cards rise under the pointer (the primary border and glow); library cards keep
    // their plain frame. Either shows the primary border while it holds the keyboard focus.
    void setRaisedOnHover(bool raised);
    bool isHovered() const { return _hovered; }
    // Drawn with the primary glow now.
    bool isRaised() const;
    QString nameShown() const;
    QStringList tagsShown() const;

Q_SIGNALS:
    // The card's menu, at a global point: the pointer's for the right button, the card's centre
    // for a key.
    void contextMenuRequested(const QPoint& globalPosition);

protected:
    // Asks for the menu at the card's centre (the keys that open it).
    void requestContextMenu();
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setHovered(bool hovered);

    ScriptModel _script;
    std::function<void()> _onTap;
    bool _hovered = false;
    bool _pressed = false;
    bool _raisedOnHover = false;
    QVBoxLayout* _column;
    QWidget* _iconBox;
    QHBoxLayout* _iconLayout;
    QWidget* _defaultIcon;
    ElidedLabel* _name;
    QLabel* _version;
    QWidget* _tagRow;
    QList<QLabel*> _tags;
    QWidget* _content = nullptr;
    QWidget* _actions = nullptr;
};

}  // namespace tarnwick

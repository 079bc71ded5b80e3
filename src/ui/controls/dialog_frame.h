#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include "theme/app_colors.h"
#include "theme/card_shadow.h"

class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace tarnwick {

// The one frame of every dialog: a rounded card with a painted shadow, centred over a dimmed
// scrim that covers the window it opens over. It lives inside that window (no window of its
// own, so no system title bar and nothing for a window manager to place) and is modal to it: the
// scrim takes the pointer, Tab and Shift+Tab stay in the card, and the first field of the card
// (else its first control) takes the focus. Open it with open() and await result(); done() closes
// it with a result.
class DialogFrame : public QWidget {
    Q_OBJECT
public:
    enum Result { Rejected = 0, Accepted = 1 };

    struct Look {
        QString title;
        QString icon;  // a Lucide icon before the title; none when empty
        AppColors::Role iconColour = AppColors::primaryText;
        int iconSize = 22;
        bool iconBadge = false;      // the icon on the brand gradient in a 32-unit circle
        bool closeButton = true;     // a cross at the right of the title row
        bool escapeCloses = true;    // Esc rejects
        bool outsideCloses = false;  // a click on the scrim rejects
        int width = 400;             // the card's width (at most; narrower windows shrink it)
        int radius = 12;
        QMargins margins{24, 20, 24, 20};
        // The card's shadow (its radius follows `radius`): a dialog's raised elevation unless
        // the dialog's own look gives another.
        ShadowLook shadow = raisedDialogShadow();
    };

    // The scrim over the window: black at 50 %.
    static QColor scrimColour();
    // A dialog's elevation: black at 15 %, 4 down, blur 12.
    static ShadowLook raisedDialogShadow();
    const Look& look() const { return _look; }

    // Made hidden, over the window of `over`; deletes itself once closed.
    DialogFrame(QWidget* over, Look look);

    // What the caller fills: below the title row.
    QVBoxLayout* body() const { return _body; }
    QWidget* card() const;
    // Enter and Return press it (when it is enabled), wherever the focus is in the card.
    void setDefaultButton(QPushButton* button);
    // Under what the body holds so far: the buttons in a row at the right, in this order.
    void addButtonRow(const QList<QPushButton*>& buttons);

    void open();
    void done(int result);
    void accept() { done(Accepted); }
    void reject() { done(Rejected); }
    bool isOpen() const { return _open; }
    // The result once the dialog is closed (Rejected when it goes without one).
    QCoro::Task<int> result();

    // Lays the card out again after its content changed size.
    void fitContent();
    // While open, gives the focus to the card's first control unless the card already has it.
    void focusFirstControl();

Q_SIGNALS:
    void finished(int result);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void place();
    QList<QWidget*> focusChain() const;

    Look _look;
    QPointer<QWidget> _window;
    QPointer<QWidget> _previousFocus;
    QFrame* _card;
    QLabel* _title = nullptr;
    QToolButton* _close = nullptr;
    QVBoxLayout* _body;
    QPointer<QPushButton> _default;
    bool _open = false;
    bool _finished = false;
    bool _fitting = false;
    int _result = Rejected;
};

}  // namespace tarnwick

#pragma once

#include <QWidget>
#include <functional>

class QHBoxLayout;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace tarnwick {

class AuthCloseButton;
class CardShadow;
class WindowDraggableArea;

// The sign-in window's page frame shared by login and registration: the light page, a drag
// strip across the top, the close button in the corner and the form card, beside the brand
// panel when the window is wider than 900 units and in one scrolling column otherwise. Each
// layout is built the first time the window takes it.
class AuthScaffold : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBreakpoint = 900;

    // The one-column layout: space above the logo row, between it and the card, below the
    // card, and the column's greatest width (0: the whole window).
    struct NarrowLayout {
        int top = 0;
        int logoGap = 0;
        int bottom = 0;
        int maxWidth = 0;
    };

    // Builds the form inside the card with `buildForm(parent)`.
    AuthScaffold(const std::function<QWidget*(QWidget* parent)>& buildForm, NarrowLayout narrow,
                 QWidget* parent = nullptr);

    // Runs, on the next turn of the event loop, whenever the window's size changes.
    void setOnResized(std::function<void()> onResized) { _onResized = std::move(onResized); }
    // Runs the first time the page is shown (the form takes the keyboard focus).
    void setOnFirstShown(std::function<void()> onFirstShown) {
        _onFirstShown = std::move(onFirstShown);
    }

    bool isWide() const { return _wide; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void applyLayout(bool wide);
    void buildWide();
    void buildNarrow();

    NarrowLayout _narrow;
    QWidget* _card;
    CardShadow* _shadow = nullptr;
    QStackedLayout* _stack;
    QWidget* _widePage = nullptr;
    QWidget* _rightColumn = nullptr;
    QHBoxLayout* _wideSlot = nullptr;
    QScrollArea* _narrowPage = nullptr;
    QWidget* _narrowContent = nullptr;
    QVBoxLayout* _narrowSlot = nullptr;
    int _narrowCardIndex = 0;
    WindowDraggableArea* _drag;
    AuthCloseButton* _close;
    bool _wide = false;
    bool _laidOut = false;
    std::function<void()> _onResized;
    std::function<void()> _onFirstShown;
    bool _shownOnce = false;
};

}  // namespace tarnwick

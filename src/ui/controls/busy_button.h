#pragma once

#include <QPushButton>

namespace tarnwick {

class Spinner;

// A dialog's primary button: full width, 48 high, in the primary colour. While busy it is
// disabled and shows a small white spinner instead of its text.
class BusyButton : public QPushButton {
    Q_OBJECT
public:
    explicit BusyButton(const QString& text, QWidget* parent = nullptr);
    void setBusy(bool busy);
    bool isBusy() const { return _busy; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QString _text;
    Spinner* _spinner;
    bool _busy = false;
};

// The full-width outlined companion ("取消").
QPushButton* outlinedButton(const QString& text, QWidget* parent);

}  // namespace tarnwick

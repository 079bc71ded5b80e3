#pragma once

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVariantAnimation>

namespace tarnwick {

class ClampedTextLabel;

class PulsingIcon;

// A scroll area whose preferred size is its content's, so a card around it is only as tall as
// its form and scrolls when the window is shorter.
class FitScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit FitScrollArea(QWidget* parent = nullptr);
    // The content, built with the viewport as its parent.
    void setContent(QWidget* content);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The logo (48 × 48) and the product name in brand orange.
class AuthLogo : public QWidget {
    Q_OBJECT
public:
    explicit AuthLogo(QWidget* parent = nullptr);
};

// The narrow layout's logo row: the logo on a white tile beside the product name, centred.
class ProductLogoRow : public QWidget {
    Q_OBJECT
public:
    explicit ProductLogoRow(QWidget* parent = nullptr);
};

// A translucent card with the pulsing target and the product's promise.
class ProductPreview : public QFrame {
    Q_OBJECT
public:
    explicit ProductPreview(QWidget* parent = nullptr);
    PulsingIcon* pulsingIcon() const { return _pulsing; }

private:
    PulsingIcon* _pulsing;
};

// One icon tile and its text.
class FeatureItem : public QWidget {
    Q_OBJECT
public:
    FeatureItem(const QString& icon, const QString& text, QWidget* parent = nullptr);
};

// The three features of the brand panel.
class FeatureList : public QWidget {
    Q_OBJECT
public:
    explicit FeatureList(QWidget* parent = nullptr);
};

// The left column of the wide sign-in layout: a warm gradient with two soft circles, and the
// logo, the preview and the features over it.
class BrandSection : public QWidget {
    Q_OBJECT
public:
    explicit BrandSection(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// One error message in a red box, selectable and wrapping.
class ErrorBanner : public QFrame {
    Q_OBJECT
public:
    static constexpr int kMaxLines = 3;
    // A longer message is cut (with "…") before it is shown anywhere, the tooltip included.
    static constexpr int kLongestMessage = 1000;

    explicit ErrorBanner(const QString& message = {}, QWidget* parent = nullptr);
    void setMessage(const QString& message);
    // The whole message, also when the banner shows it cut.
    QString message() const;
    ClampedTextLabel* textLabel() const { return _text; }
    // Whenever the banner shows or changes, the forms' scroll areas bring `target` (the form's
    // button) into view, so a message never leaves the button out of reach.
    void keepInView(QWidget* target);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void bringTargetIntoView();

    ClampedTextLabel* _text;
    QPointer<QWidget> _target;
};

// The sign-in window's close button: white, turning red under the pointer.
class AuthCloseButton : public QPushButton {
    Q_OBJECT
public:
    explicit AuthCloseButton(QWidget* parent = nullptr);
    // 0 idle, 1 fully hovered.
    qreal hoverProgress() const { return _progress; }
    QVariantAnimation* hoverAnimation() { return &_hover; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void animateTo(qreal end);
    qreal _progress = 0;
    QVariantAnimation _hover;
};

}  // namespace tarnwick

#pragma once

#include <QFrame>
#include <QWidget>

namespace tarnwick {

class PulsingIcon;

// The logo (48 × 48) and the product name in brand orange.
class AuthLogo : public QWidget {
    Q_OBJECT
public:
    explicit AuthLogo(QWidget* parent = nullptr);
};

// A translucent card with the pulsing target and the product's promise.
class ProductPreview : public QFrame {
    Q_OBJECT
public:
    explicit ProductPreview(QWidget* parent = nullptr);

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

}  // namespace tarnwick

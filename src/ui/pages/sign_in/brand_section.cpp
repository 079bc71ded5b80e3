/*
 * Lays out and paints the brand panel of the wide sign-in layout. BrandSection fills its whole
 * rect with a diagonal gradient and two soft orange glows. Over that it places a scroll area, with
 * both scroll bars hidden, whose content column stacks the logo row, the product preview with its
 * shadow, and the feature list. The file-local IconTile and PreviewTile paint their own
 * translucent rounded tiles in paintEvent. PreviewTile keeps its height tied to its width.
 */
#include "pages/sign_in/brand_section.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include "controls/pulsing_icon.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/card_shadow.h"
#include "theme/lucide_icons.h"

namespace tarnwick {

namespace {
// A tile of white at 80 % holding one icon in the middle.
class IconTile : public QWidget {
public:
    IconTile(const QIcon& icon, int tile, int iconSize, int radius, QWidget* parent)
        : QWidget(parent), _icon(icon), _iconSize(iconSize), _radius(radius) {
        setFixedSize(tile, tile);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::withAlpha(AppColors::glass, 0.8));
        p.drawRoundedRect(rect(), _radius, _radius);
        const QRect iconRect(QPoint(0, 0), QSize(_iconSize, _iconSize));
        // Centres the icon in the tile. For a 40 tile and a 24 icon, rect().center() is (19, 19)
        // and iconRect.center() is (11, 11), so the icon is drawn from (8, 8).
        _icon.paint(&p, QRect(rect().center() - iconRect.center(), iconRect.size()));
    }

private:
    QIcon _icon;
    int _iconSize;
    int _radius;
};
}  // namespace

AuthLogo::AuthLogo(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* logo = new QLabel(this);
    logo->setFixedSize(48, 48);
    logo->setPixmap(appLogo(48));
    row->addWidget(logo);
    auto* name = new QLabel(QStringLiteral("塔恩维克"), this);
    name->setObjectName(QStringLiteral("authLogoName"));
    row->addWidget(name);
    row->addStretch(1);
}

namespace {
// White at 80 %, radius 16, 16:9 and at most 200 high: its height follows its width.
class PreviewTile : public QWidget {
public:
    explicit PreviewTile(QWidget* parent) : QWidget(parent) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // A starting height until the first resize gives the real width: 320 · 9 / 16 = 180.
        setFixedHeight(heightFor(320));
    }
    // Integer division, then capped at 200. A width of 400 gives 225, which the cap cuts to 200; a
    // width of 160 gives 90.
    static int heightFor(int width) { return qMin(200, width * 9 / 16); }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        const int h = heightFor(width());
        // Skips equal heights, so a resize that does not change the width sets no new height.
        if (h != height()) setFixedHeight(h);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::withAlpha(AppColors::glass, 0.8));
        p.drawRoundedRect(rect(), 16, 16);
    }
};
}  // namespace

ProductPreview::ProductPreview(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("productPreview"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(0);
    auto* tile = new PreviewTile(this);
    auto* tileLayout = new QVBoxLayout(tile);
    tileLayout->setContentsMargins(0, 0, 0, 0);
    // The target icon, drawn at 96 in primaryText and wrapped in a label, is handed to PulsingIcon
    // with the tile as its parent. The tile's layout then centres it.
    auto* target = LucideIcons::label(
        LucideIcons::icon(QStringLiteral("target"), AppColors::primaryText, 96), 96, nullptr);
    _pulsing = new PulsingIcon(target, tile);
    tileLayout->addWidget(_pulsing, 0, Qt::AlignCenter);
    column->addWidget(tile);
    column->addSpacing(24);
    auto* promise = new QLabel(QStringLiteral("让游戏辅助管理更简单"), this);
    promise->setObjectName(QStringLiteral("previewText"));
    promise->setAlignment(Qt::AlignCenter);
    column->addWidget(promise);
}

FeatureItem::FeatureItem(const QString& icon, const QString& text, QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    const int size = LucideIcons::size(icon);
    // The tile is 40 square with a corner radius of 12. The icon keeps its own Lucide size but is
    // capped at 24.
    row->addWidget(new IconTile(LucideIcons::icon(icon, AppColors::primaryText), 40, qMin(size, 24),
                                12, this));
    auto* label = new QLabel(text, this);
    label->setObjectName(QStringLiteral("featureText"));
    row->addWidget(label, 1);
}

FeatureList::FeatureList(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    column->addWidget(new FeatureItem(QStringLiteral("package"),
                                      QStringLiteral("辅助库 - 海量辅助任你选"), this));
    column->addWidget(new FeatureItem(QStringLiteral("layers"),
                                      QStringLiteral("托盘运行 - 后台运行不打扰"), this));
    column->addWidget(new FeatureItem(QStringLiteral("zap"),
                                      QStringLiteral("一键启动 - 智能管理辅助状态"), this));
}

BrandSection::BrandSection(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("brandSection"));
    // Created without a parent; the scroll area's setWidget below takes it over.
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("brandContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(48, 48, 48, 48);
    column->setSpacing(0);
    column->addSpacing(40);
    column->addWidget(new AuthLogo(content));
    column->addSpacing(48);
    auto* preview = new ProductPreview(content);
    column->addWidget(preview);
    // The theme's shade at 8 %, 4 down, blur 16, under the preview's radius of 24.
    new CardShadow(preview, {AppColors::withAlpha(AppColors::shade, 0.08), QPointF(0, 4), 16, 24},
                   content);
    column->addSpacing(32);
    column->addWidget(new FeatureList(content));
    column->addSpacing(40);
    column->addStretch(1);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("brandScroll"));
    scroll->setWidget(content);
    // With widgetResizable set, the content follows the viewport's size, and with both bars hidden
    // nothing scrolls sideways.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Leaves the viewport without a background fill of its own over the gradient that paintEvent
    // draws.
    scroll->viewport()->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
}

void BrandSection::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    gradient.setColorAt(0, AppColors::brandGlowStart);
    gradient.setColorAt(1, AppColors::brandGlowEnd);
    p.fillRect(rect(), gradient);
    // Two soft circles of brand orange at 10 %, blurred by 64: a radial fall-off around the
    // circle's edge.
    const auto softCircle = [&p](QPointF centre, qreal diameter) {
        constexpr qreal blur = 64;
        // The glow reaches `blur` beyond the circle's edge. It stays flat at 10 % up to `blur`
        // inside the edge and fades to 0 across the 2 · blur between.
        const qreal radius = diameter / 2 + blur;
        QRadialGradient glow(centre, radius);
        // As a fraction of the outer radius. For d = 256, radius = 192 and inner = 64 / 192 ≈
        // 0.33. For d = 384, radius = 256 and inner = 0.5. qMax keeps small circles from going
        // below 0.
        const qreal inner = qMax<qreal>(0, (diameter / 2 - blur) / radius);
        glow.setColorAt(0, AppColors::withAlpha(AppColors::primary, 0.10));
        glow.setColorAt(inner, AppColors::withAlpha(AppColors::primary, 0.10));
        glow.setColorAt(1, AppColors::withAlpha(AppColors::primary, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(centre, radius, radius);
    };
    // Each circle's bounding box sits 20 in from a corner. The 256 circle's box sits at the
    // top-left, so its centre is (148, 148). The 384 circle's box sits at the bottom-right.
    softCircle(QPointF(20 + 128, 20 + 128), 256);
    softCircle(QPointF(width() - 20 - 192, height() - 20 - 192), 384);
}

}  // namespace tarnwick

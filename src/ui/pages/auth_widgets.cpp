/*
 * Builds the parts of the sign-in screens. There is a scroll area that sizes itself to its form,
 * two logo rows, and the brand panel with its preview tile, feature list and painted gradient.
 * There is also an error banner that clamps its text and scrolls a chosen widget into view, and a
 * close button that fades to the error colour on hover. Most parts are plain layouts of labels.
 * IconTile, PreviewTile, BrandSection and AuthCloseButton paint themselves, and PreviewTile resets
 * its own height whenever its width changes.
 */
#include "pages/auth_widgets.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "controls/pulsing_icon.h"
#include "controls/clamped_text_label.h"
#include "controls/server_text.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/card_shadow.h"
#include "theme/lucide_icons.h"

namespace tarnwick {

namespace {
// Renders the pixmap at the label's device pixel ratio, so the icon stays sharp on high-DPI
// screens, while the label keeps the logical size.
QLabel* iconLabel(const QIcon& icon, int size, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setFixedSize(size, size);
    label->setPixmap(icon.pixmap(QSize(size, size), label->devicePixelRatioF()));
    return label;
}

// Takes the colour by value and returns it with only the alpha replaced, from 0 to 1.
QColor withAlpha(QColor c, qreal alpha) {
    c.setAlphaF(alpha);
    return c;
}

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
        p.setBrush(withAlpha(Qt::white, 0.8));
        p.drawRoundedRect(rect(), _radius, _radius);
        // Centres the icon by offsetting it by the tile centre minus the icon centre. For a 40
        // tile and a 24 icon, (19,19) minus (11,11) gives (8,8), which leaves 8 px on every side.
        const QRect iconRect(QPoint(0, 0), QSize(_iconSize, _iconSize));
        _icon.paint(&p, QRect(rect().center() - iconRect.center(), iconRect.size()));
    }

private:
    QIcon _icon;
    int _iconSize;
    int _radius;
};
}  // namespace

FitScrollArea::FitScrollArea(QWidget* parent) : QScrollArea(parent) {
    setObjectName(QStringLiteral("fitScrollArea"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A transparent viewport lets the card's own background show through behind the form.
    viewport()->setAutoFillBackground(false);
}

void FitScrollArea::setContent(QWidget* content) {
    setWidget(content);
    content->setAutoFillBackground(false);
    // The filter is how eventFilter learns that the content's layout changed.
    content->installEventFilter(this);
}

// When the content asks for a new layout, updateGeometry makes the card's layout read sizeHint
// again. The card then follows the form's height without any caller telling it.
bool FitScrollArea::eventFilter(QObject* watched, QEvent* event) {
    // The form grows and shrinks (banner, meter, messages): the card follows.
    if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}

QSize FitScrollArea::sizeHint() const {
    // Reports the content's hint, so the card is exactly as tall as the form when there is room.
    return widget() ? widget()->sizeHint() : QScrollArea::sizeHint();
}

QSize FitScrollArea::minimumSizeHint() const {
    // The minimum height of 80 lets the card shrink until the form scrolls. The width keeps the
    // content's minimum because there is no horizontal scroll bar.
    return QSize(widget() ? widget()->minimumSizeHint().width() : 0, 80);
}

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

ProductLogoRow::ProductLogoRow(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // The stretches on both sides centre the tile and the name in the row.
    row->addStretch(1);
    auto* tile = new QLabel(this);
    tile->setObjectName(QStringLiteral("logoTile"));
    tile->setFixedSize(48, 48);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(appLogo(40));
    row->addWidget(tile);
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
        // Starts at heightFor(320), which is 180. resizeEvent corrects it once the layout gives
        // the tile a width.
        setFixedHeight(heightFor(320));
    }
    // Integer 16:9 capped at 200. A width of 300 gives 168; a width of 400 would give 225 and is
    // cut to 200.
    static int heightFor(int width) { return qMin(200, width * 9 / 16); }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        const int h = heightFor(width());
        // setFixedHeight can trigger another resize. This check ends the chain once the height
        // already matches.
        if (h != height()) setFixedHeight(h);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(Qt::white, 0.8));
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
    // The target icon is drawn at 96 px, and PulsingIcon is centred in the tile.
    auto* target =
        iconLabel(LucideIcons::icon(QStringLiteral("target"), AppColors::primary, 96), 96, nullptr);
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
    // The icon keeps its own size from LucideIcons::size, but never more than 24. It sits in a 40
    // px tile with radius 12.
    row->addWidget(
        new IconTile(LucideIcons::icon(icon, AppColors::primary), 40, qMin(size, 24), 12, this));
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
    // Black at 8 %, 4 down, blur 16, under the preview's radius of 24.
    new CardShadow(preview, {withAlpha(Qt::black, 0.08), QPointF(0, 4), 16, 24}, content);
    column->addSpacing(32);
    column->addWidget(new FeatureList(content));
    column->addSpacing(40);
    column->addStretch(1);
    // Both scroll bars are hidden, so the brand panel never shows a bar, even on a short window.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("brandScroll"));
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
}

void BrandSection::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient runs diagonally, from the top-left corner to the bottom-right.
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    gradient.setColorAt(0, QColor(0xFF, 0xF3, 0xE0));
    gradient.setColorAt(1, QColor(0xFF, 0xD5, 0x99));
    p.fillRect(rect(), gradient);
    // Two soft circles of brand orange at 10 %, blurred by 64: a radial fall-off around the
    // circle's edge.
    const auto softCircle = [&p](QPointF centre, qreal diameter) {
        constexpr qreal blur = 64;
        // The gradient reaches blur pixels past the circle's edge. For diameter 256 the radius is
        // 192 and the inner stop is 64/192 ≈ 0.33. The colour is therefore full out to 64 px and
        // fades to nothing at 192.
        const qreal radius = diameter / 2 + blur;
        QRadialGradient glow(centre, radius);
        // Clamped to 0 for circles smaller than the blur, where (d/2 − blur) would be negative.
        const qreal inner = qMax<qreal>(0, (diameter / 2 - blur) / radius);
        glow.setColorAt(0, withAlpha(AppColors::primary, 0.10));
        glow.setColorAt(inner, withAlpha(AppColors::primary, 0.10));
        glow.setColorAt(1, withAlpha(AppColors::primary, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(centre, radius, radius);
    };
    // The first circle is 256 wide with its box 20 px in from the top-left corner. The second is
    // 384 wide with its box 20 px in from the bottom-right, so it follows the panel's size.
    softCircle(QPointF(20 + 128, 20 + 128), 256);
    softCircle(QPointF(width() - 20 - 192, height() - 20 - 192), 384);
}

ErrorBanner::ErrorBanner(const QString& message, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("errorBanner"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(8);
    row->addWidget(
        iconLabel(LucideIcons::controlIcon(QStringLiteral("circle-alert"), AppColors::error), 20,
                  this),
        0, Qt::AlignTop);
    // At most three lines, so a long message never pushes the form's buttons out of the window;
    // the whole of it in the tooltip, for assistive technology and for copying.
    _text = new ClampedTextLabel(kMaxLines, this);
    _text->setObjectName(QStringLiteral("errorBannerText"));
    row->addWidget(_text, 1);
    setMessage(message);
}

void ErrorBanner::setMessage(const QString& message) {
    // The message is limited by boundedText to kLongestMessage before clamping, so the tooltip and
    // the accessible description carry that bounded text.
    _text->setFullText(boundedText(message, kLongestMessage));
    setAccessibleDescription(_text->fullText());
    // The tooltip is shown only when the text is cut, and is cleared otherwise.
    setToolTip(_text->isClamped() ? _text->fullText() : QString());
    // A new message can change the banner's height, so the target is scrolled into view again.
    // showEvent covers the first appearance.
    if (isVisible()) bringTargetIntoView();
}

void ErrorBanner::keepInView(QWidget* target) {
    // Only stored here. The scrolling happens on show, or on setMessage while the banner is
    // visible.
    _target = target;
}

void ErrorBanner::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    bringTargetIntoView();
}

void ErrorBanner::bringTargetIntoView() {
    if (!_target) return;
    // Once the layouts have taken the banner in: innermost scroll area first.
    QPointer<QWidget> target = _target;
    // A zero-delay single shot runs after the layouts have taken in the banner's new size. The
    // QPointer drops the call if the target is destroyed first, and using this as the context
    // drops it if the banner goes.
    QTimer::singleShot(0, this, [target] {
        if (!target) return;
        // Walks every ancestor, so each enclosing QScrollArea scrolls, from the innermost out,
        // with no extra margin.
        for (QWidget* w = target->parentWidget(); w; w = w->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(w)) area->ensureWidgetVisible(target, 0, 0);
    });
}

QString ErrorBanner::message() const {
    return _text->fullText();
}

void ErrorBanner::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    // Cut or not depends on the width: the whole banner shows the whole text when it is cut.
    setToolTip(_text->isClamped() ? _text->fullText() : QString());
}

AuthCloseButton::AuthCloseButton(QWidget* parent) : QPushButton(parent) {
    setObjectName(QStringLiteral("authCloseButton"));
    setFixedSize(40, 40);
    setToolTip(QStringLiteral("关闭"));
    setAccessibleName(QStringLiteral("关闭"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    _hover.setDuration(150);
    _hover.setEasingCurve(QEasingCurve::InOutQuad);
    // _progress runs from 0 (idle) to 1 (hovered), and each animation step repaints the button.
    connect(&_hover, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        _progress = v.toReal();
        update();
    });
}

// Starts from the current _progress, so leaving halfway through the fade reverses smoothly instead
// of jumping.
void AuthCloseButton::animateTo(qreal end) {
    _hover.stop();
    _hover.setStartValue(_progress);
    _hover.setEndValue(end);
    _hover.start();
}

void AuthCloseButton::enterEvent(QEnterEvent* event) {
    QPushButton::enterEvent(event);
    animateTo(1);
}

void AuthCloseButton::leaveEvent(QEvent* event) {
    QPushButton::leaveEvent(event);
    animateTo(0);
}

void AuthCloseButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor idle = withAlpha(Qt::white, 0.8);
    const QColor hot = AppColors::error;
    // Blends each channel, alpha included, linearly. At t = 0.5 the background is halfway between
    // white at 80 % and the error colour.
    const auto mix = [this](const QColor& a, const QColor& b) {
        const qreal t = _progress;
        return QColor::fromRgbF(
            a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
            a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
    };
    p.setPen(Qt::NoPen);
    p.setBrush(mix(idle, hot));
    p.drawRoundedRect(rect(), 4, 4);
    const QRect iconRect(10, 10, 20, 20);
    // Cross-fades the two icons: the grey x fades out while the white x fades in, and their
    // opacities always add up to 1.
    p.setOpacity(1 - _progress);
    LucideIcons::controlIcon(QStringLiteral("x"), AppColors::textSecondary).paint(&p, iconRect);
    p.setOpacity(_progress);
    LucideIcons::controlIcon(QStringLiteral("x"), Qt::white).paint(&p, iconRect);
    // The focus ring is drawn at full opacity whatever the hover state. It is inset by 1 so the 2
    // px pen stays inside the button.
    if (hasFocus()) {
        p.setOpacity(1);
        p.setPen(QPen(AppColors::primary, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
    }
}

}  // namespace tarnwick

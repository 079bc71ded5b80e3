/*
 * Builds the captcha row: a styled box holding an optional tag icon and a line edit, an image
 * button with a spinner, a refresh button, and an error line beneath them. refresh recomputes the
 * error and the box state, and it runs on every text change and, through the event filter, on
 * every focus change of the edit. refreshImageBox recomputes the image button from the loading
 * flag and the stored bytes each time either setter runs. Both buttons forward their clicks as
 * refreshRequested, which leaves fetching a new image to the owner.
 */
#include "controls/captcha_input_field.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include "controls/spinner.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/lucide_icons.h"

namespace tarnwick {

namespace {
// The image with its corners clipped at 7, as a pixmap of the box's inner size.
QPixmap roundedPicture(const QImage& image, QSize size, qreal dpr) {
    // The pixmap is allocated in device pixels and then tagged with the ratio, so it draws at its
    // logical size without blur: 118x46 at a ratio of 2 becomes 236x92.
    QPixmap pixmap(size * dpr);
    pixmap.setDevicePixelRatio(dpr);
    // A transparent fill lets the button's background show through the clipped corners.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), 7, 7);
    p.setClipPath(clip);
    p.drawImage(QRectF(QPointF(0, 0), QSizeF(size)), image);
    return pixmap;
}
}  // namespace

CaptchaInputField::CaptchaInputField(Options options, QWidget* parent)
    : QWidget(parent), _options(std::move(options)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* label = new QLabel(QStringLiteral("图形验证码"), this);
    label->setObjectName(QStringLiteral("fieldLabel"));
    column->addWidget(label);
    column->addSpacing(8);

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    column->addLayout(row);
    _box = new QFrame(this);
    _box->setObjectName(QStringLiteral("captchaBox"));
    _box->setFixedHeight(48);
    auto* inner = new QHBoxLayout(_box);
    inner->setContentsMargins(12, 0, 12, 0);
    inner->setSpacing(8);
    if (_options.showLeadingIcon) {
        auto* icon = new QLabel(_box);
        icon->setFixedSize(20, 20);
        LucideIcons::show(icon, LucideIcons::controlIcon(QStringLiteral("tag"), AppColors::muted),
                          20);
        inner->addWidget(icon);
    }
    _edit = new QLineEdit(_box);
    _edit->setObjectName(QStringLiteral("captchaEdit"));
    _edit->setFrame(false);
    _edit->setPlaceholderText(_options.hint);
    // Typed input stops at maxLength characters, which is 6 by default.
    _edit->setMaxLength(_options.maxLength);
    _edit->setAccessibleName(QStringLiteral("图形验证码"));
    // The filter catches the edit's focus changes; textChanged alone would leave the focused state
    // stale.
    _edit->installEventFilter(this);
    inner->addWidget(_edit, 1);
    row->addWidget(_box, 1);

    _imageBox = new QToolButton(this);
    _imageBox->setObjectName(QStringLiteral("captchaImage"));
    _imageBox->setFixedSize(120, 48);
    // The icon area is two pixels smaller than the 120x48 button in each direction.
    _imageBox->setIconSize(QSize(118, 46));
    _imageBox->setCursor(Qt::PointingHandCursor);
    _imageBox->setToolTip(QStringLiteral("看不清？换一张"));
    _imageBox->setAccessibleName(QStringLiteral("图形验证码图片，按下换一张"));
    connect(_imageBox, &QToolButton::clicked, this, &CaptchaInputField::refreshRequested);
    _spinner = new Spinner(20, 2, AppColors::primary, _imageBox);
    // This centres the 20 px spinner in the 120x48 image button, at (50, 14).
    _spinner->move((120 - 20) / 2, (48 - 20) / 2);
    row->addWidget(_imageBox);

    _refreshBox = new QToolButton(this);
    _refreshBox->setObjectName(QStringLiteral("captchaRefresh"));
    _refreshBox->setFixedSize(36, 36);
    _refreshBox->setIcon(LucideIcons::controlIcon(QStringLiteral("refresh-cw"), AppColors::muted));
    _refreshBox->setIconSize(QSize(18, 18));
    _refreshBox->setCursor(Qt::PointingHandCursor);
    _refreshBox->setToolTip(QStringLiteral("换一张"));
    _refreshBox->setAccessibleName(QStringLiteral("换一张"));
    connect(_refreshBox, &QToolButton::clicked, this, &CaptchaInputField::refreshRequested);
    row->addWidget(_refreshBox);

    _error = new QLabel(this);
    _error->setObjectName(QStringLiteral("fieldError"));
    _error->hide();
    column->addWidget(_error);

    connect(_edit, &QLineEdit::textChanged, this, [this] { refresh(); });
    // Giving this widget the focus puts it on the edit.
    setFocusProxy(_edit);
    // The first pass sets the box state and shows the placeholder refresh icon before any image
    // arrives.
    refresh();
    refreshImageBox();
}

void CaptchaInputField::setImage(const QByteArray& bytes) {
    _bytes = bytes;
    refreshImageBox();
}

void CaptchaInputField::setLoading(bool loading) {
    _loading = loading;
    refreshImageBox();
}

void CaptchaInputField::refresh() {
    const std::optional<QString> error =
        _options.errorFor ? _options.errorFor(_edit->text()) : std::nullopt;
    _error->setText(error.value_or(QString()));
    _error->setVisible(error.has_value());
    QString state = QStringLiteral("idle");
    // Focus outranks error for the border. Empty text that errorFor rejects, while the edit has
    // focus, shows the error line but leaves the box "focused".
    if (_edit->hasFocus())
        state = QStringLiteral("focused");
    else if (error)
        state = QStringLiteral("error");
    AppTheme::setStyleState(_box, "state", state);
}

bool CaptchaInputField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        refresh();
    // The base result is returned, so the focus event still reaches the edit.
    return QWidget::eventFilter(watched, event);
}

void CaptchaInputField::refreshImageBox() {
    _spinner->setVisible(_loading);
    QImage image;
    // Decoding is tried only when not loading and bytes are present; bytes that fail to decode
    // count as no image.
    _hasImage = !_loading && !_bytes.isEmpty() && image.loadFromData(_bytes);
    if (_loading) {
        // While loading the icon is cleared, so only the spinner shows.
        _imageBox->setIcon(QIcon());
    } else if (_hasImage) {
        _imageBox->setIconSize(QSize(118, 46));
        _imageBox->setIcon(
            QIcon(roundedPicture(image, QSize(118, 46), _imageBox->devicePixelRatioF())));
    } else {
        // With no usable image a small refresh icon stands in. The icon size drops to 20 here and
        // is set back to 118x46 when an image arrives.
        _imageBox->setIconSize(QSize(20, 20));
        _imageBox->setIcon(
            LucideIcons::controlIcon(QStringLiteral("refresh-cw"), AppColors::muted));
    }
}

}  // namespace tarnwick

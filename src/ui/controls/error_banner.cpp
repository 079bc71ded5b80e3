#include "controls/error_banner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include "controls/clamped_text_label.h"
#include "controls/server_text.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/lucide_icons.h"

namespace tarnwick {

ErrorBanner::ErrorBanner(const QString& message, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("errorBanner"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(8);
    row->addWidget(LucideIcons::label(LucideIcons::controlIcon(QStringLiteral("circle-alert"),
                                                               AppColors::errorText),
                                      20, this),
                   0, Qt::AlignTop);
    // At most three lines, so a long message never pushes the form's buttons out of the window;
    // the whole of it in the tooltip, for assistive technology and for copying.
    _text = new ClampedTextLabel(kMaxLines, this);
    _text->setObjectName(QStringLiteral("errorBannerText"));
    row->addWidget(_text, 1);
    setMessage(message);
}

void ErrorBanner::setMessage(const QString& message) {
    _text->setFullText(boundedText(message, kLongestMessage));
    setAccessibleDescription(_text->fullText());
    setToolTip(_text->isClamped() ? _text->fullText() : QString());
    if (isVisible()) bringTargetIntoView();
}

void ErrorBanner::keepInView(QWidget* target) {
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
    QTimer::singleShot(0, this, [target] {
        if (!target) return;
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

}  // namespace tarnwick

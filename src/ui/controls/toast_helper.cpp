/*
 * Shows a plain-text label across the bottom of the context's window and deletes it after a delay.
 * A single function-static QPointer tracks the live toast, so each call deletes the previous one
 * first. The pointer turns null by itself once the timer's deleteLater runs.
 */
#include "controls/toast_helper.h"

#include <QLabel>

#include <QTimer>
#include "controls/server_text.h"

#include "theme/app_colors.h"

namespace tarnwick {

namespace {
QPointer<QLabel>& currentToast() {
    static QPointer<QLabel> toast;
    return toast;
}
}  // namespace

QLabel* ToastHelper::current() {
    return currentToast().data();
}

void ToastHelper::show(QWidget* context, const QString& message, int durationMs,
                       const QColor& background) {
    // Deleting the old label also drops its pending timer, because the label is that timer's
    // context object.
    if (QLabel* old = currentToast().data()) delete old;  // dismissed at once
    currentToast().clear();
    // A null context still removes the old toast but shows nothing new.
    if (!context) return;
    QWidget* window = context->window();
    const QString shown = boundedText(message);
    auto* toast = new QLabel(shown, window);
    toast->setTextFormat(Qt::PlainText);  // the server's words, never markup
    toast->setObjectName(QStringLiteral("toast"));
    toast->setWordWrap(true);
    toast->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    toast->setAttribute(Qt::WA_TransparentForMouseEvents);
    toast->setAccessibleName(shown);
    // The look comes from the theme; the background is the caller's colour.
    toast->setStyleSheet(QStringLiteral("QLabel#toast { background: %1; }").arg(background.name()));
    const int margin = 16;
    // For example, an 800-wide window gives a 768-wide toast, 16 in from each side; adjustSize
    // then sets its height for the wrapped text before it is placed 16 above the bottom.
    const int width = window->width() - 2 * margin;
    toast->setFixedWidth(width);
    toast->adjustSize();
    toast->move(margin, window->height() - margin - toast->height());
    toast->show();
    toast->raise();
    currentToast() = toast;
    QTimer::singleShot(durationMs, toast, [toast] { toast->deleteLater(); });
}

void ToastHelper::showSuccess(QWidget* context, const QString& message) {
    show(context, message, 2000, AppColors::success);
}

void ToastHelper::showError(QWidget* context, const QString& message) {
    show(context, message, 3000, AppColors::error);
}

}  // namespace tarnwick

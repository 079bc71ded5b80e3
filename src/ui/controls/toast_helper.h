#pragma once

#include <QColor>

#include <QPointer>
#include <QString>
#include "theme/app_colors.h"

class QLabel;
class QWidget;

namespace tarnwick {

// The one way to show a short message: a bar at the bottom of the window. At most one is on
// screen; a new one replaces the old at once instead of queueing behind it.
class ToastHelper {
public:
    static void show(QWidget* context, const QString& message, int durationMs = 2000,
                     const QColor& background = AppColors::toastDefault);
    static void showSuccess(QWidget* context, const QString& message);
    static void showError(QWidget* context, const QString& message);

    // The toast on screen now, if any (for tests and accessibility).
    static QLabel* current();
};

}  // namespace tarnwick

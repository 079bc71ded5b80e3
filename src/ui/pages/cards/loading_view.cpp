/*
 * Builds the loading placeholder: one spinner centred in the view, with an accessible name so
 * assistive tools announce the loading state.
 */
#include "pages/cards/loading_view.h"

#include <QVBoxLayout>

#include "controls/spinner.h"
#include "theme/app_colors.h"

namespace tarnwick {

LoadingView::LoadingView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("loadingView"));
    auto* column = new QVBoxLayout(this);
    auto* spinner = new Spinner(36, 3, AppColors::primary, this);
    spinner->setAccessibleName(QStringLiteral("加载中"));
    column->addWidget(spinner, 0, Qt::AlignCenter);
}

}  // namespace tarnwick

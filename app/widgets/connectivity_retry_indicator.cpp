/*
 * Centres a progress ring in a row and recolours it whenever the theme changes.
 */
#include "app/app_namespace.h"
#include "app/widgets/connectivity_retry_indicator.h"

#include "common/widgets/app_circular_progress.h"
#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QHBoxLayout>

namespace app {

ConnectivityRetryIndicator::ConnectivityRetryIndicator(QWidget *parent)
    : QWidget(parent)
    , progress_(new AppCircularProgress(18, QColor(), this))
{
    // The ring is created with an invalid QColor, so its real colour comes from this callback.
    VyrelThemeScope::followTheme(this, [this] {
        progress_->setColor(AppUiColorConstants::accentInk(VyrelThemeScope::isDark()));
    });
    setObjectName(QStringLiteral("ConnectivityRetryIndicator"));
    auto *row = new QHBoxLayout(this);
    // The margins add 13 above and below the ring of 18, for a height of 44.
    row->setContentsMargins(0, 13, 0, 13);
    row->addWidget(progress_, 0, Qt::AlignCenter);
}

} // namespace app

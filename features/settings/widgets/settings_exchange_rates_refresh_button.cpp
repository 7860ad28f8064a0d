/*
 * Fills itself at construction with either a spinner or a button. The choice is fixed for the
 * widget's life, so a change of state calls for a new widget.
 */
#include "features/features_namespace.h"
#include "features/settings/widgets/settings_exchange_rates_refresh_button.h"

#include "common/widgets/app_circular_progress.h"
#include "common/widgets/app_secondary_button.h"
#include "core/localization/label_translation.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QVBoxLayout>

namespace features::settings {

SettingsExchangeRatesRefreshButton::SettingsExchangeRatesRefreshButton(bool refreshing, std::function<void()> onRefresh,
                                                                       QWidget *parent)
    : QWidget(parent)
    , refreshing_(refreshing)
{
    setObjectName(QStringLiteral("exchangeRatesRefreshButton"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (refreshing_) {
        // A square with the same kHeight that the button is given, 32 by 32, so swapping one for
        // the other keeps the row's height.
        setFixedSize(kHeight, kHeight);
        auto *spinner = new AppCircularProgress(16, VyrelThemeScope::current().colors.primary);
        layout->addWidget(spinner, 0, Qt::AlignCenter);
        return;
    }
    auto *button = new AppSecondaryButton(onRefresh, LabelTranslation::translate(QStringLiteral("exchange_rates_refresh")),
                                          std::nullopt, false, false, kHeight);
    // An empty std::function converts to false, so without a callback the button is shown but
    // disabled.
    button->setEnabled(static_cast<bool>(onRefresh));
    button_ = button;
    layout->addWidget(button_);
}

} // namespace features::settings

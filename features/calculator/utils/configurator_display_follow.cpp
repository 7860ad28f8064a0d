#include "features/calculator/utils/configurator_display_follow.h"

#include "core/localization/label_translation.h"
#include "core/stores/app_settings.h"
#include "features/calculator/controllers/tank_configurator_controller.h"
#include "ui/theme/vyrel_theme_scope.h"

namespace features::calculator {

void followConfiguratorDisplay(QObject *context, std::function<void()> refresh)
{
    using C = TankConfiguratorController;
    C &controller = tankConfigController();
    const auto run = [refresh] { refresh(); };
    for (auto signal : {&C::aFullChanged, &C::aHalfChanged, &C::bFullChanged, &C::bHalfChanged,
                        &C::hFullChanged, &C::hHalfChanged, &C::isOfficialChanged,
                        &C::isStainlessChanged, &C::lengthCmChanged, &C::widthCmChanged,
                        &C::heightCmChanged, &C::volumeM3Changed, &C::isValidChanged,
                        &C::usdRateChanged, &C::displayEurRateChanged, &C::displayCurrencyChanged,
                        &C::displayPricesChanged})
        QObject::connect(&controller, signal, context, run);
    AppSettings &settings = AppSettings::instance();
    QObject::connect(&settings, &AppSettings::kdvRateChanged, context, run);
    QObject::connect(&settings, &AppSettings::isManagerChanged, context, run);
    // Runs `refresh` once now, and again on a language change.
    VyrelThemeScope::followLanguage(context, run);
}

QString configuratorLanguageCode()
{
    return LabelTranslation::currentLanguage();
}

} // namespace features::calculator

#include "features/calculator/utils/configurator_display_follow.h"

#include "core/localization/label_translation.h"
#include "core/stores/app_settings.h"
#include "features/calculator/controllers/tank_configurator_controller.h"
#include "ui/theme/vyrel_theme_scope.h"

namespace features::calculator {

void followConfiguratorDisplay(QObject *context, std::function<void()> refresh)
{
    // One refresh per change of the controller's figures: a press of a counter moves many of them
    // together, and the controller tells them once, with every value in place.
    const auto run = [refresh] { refresh(); };
    QObject::connect(&tankConfigController(), &TankConfiguratorController::displayChanged, context, run);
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

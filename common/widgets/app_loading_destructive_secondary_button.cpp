/*
 * Hands the loading state to the inherited setBusy together with the destructive ink; construction
 * and later changes share this one path.
 */
#include "common/common_namespace.h"
#include "common/widgets/app_loading_destructive_secondary_button.h"

#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/vyrel_theme_scope.h"

namespace common {

AppLoadingDestructiveSecondaryButton::AppLoadingDestructiveSecondaryButton(
    bool loading, std::function<void()> onPressed, const QString &text,
    std::optional<AppIconData> icon, QWidget *parent)
    : AppDestructiveSecondaryButton(std::move(onPressed), text, icon, parent)
{
    setLoadingState(loading);
}

void AppLoadingDestructiveSecondaryButton::setLoadingState(bool loading)
{
    // The ink is picked for the theme, dark or light, in force at the time of the call.
    setBusy(loading, QString(), AppUiColorConstants::destructiveInk(VyrelThemeScope::isDark()));
}

} // namespace common

/*
 * Routes the loading state, from the constructor and from later calls alike, to the inherited
 * setBusy with the current theme's primary foreground.
 */
#include "common/common_namespace.h"
#include "common/widgets/app_loading_primary_button.h"

#include "ui/theme/vyrel_theme_scope.h"

namespace common {

// The fixed false leaves autofocus off, so showing this button does not move the focus.
AppLoadingPrimaryButton::AppLoadingPrimaryButton(bool loading, std::function<void()> onPressed,
                                                 const QString &text,
                                                 std::optional<AppIconData> icon, QWidget *parent)
    : AppPrimaryButton(std::move(onPressed), text, icon, false, parent)
{
    setLoadingState(loading);
}

void AppLoadingPrimaryButton::setLoadingState(bool loading)
{
    setBusy(loading, QString(), VyrelThemeScope::current().colors.primaryForeground);
}

} // namespace common

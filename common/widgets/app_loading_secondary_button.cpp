/*
 * Passes the loading state to the inherited setBusy, with the foreground colour read from the
 * current theme at each call.
 */
#include "common/common_namespace.h"
#include "common/widgets/app_loading_secondary_button.h"

#include "ui/theme/vyrel_theme_scope.h"

namespace common {

// The fixed arguments mean no autofocus, full width and a height of 44, which is the lowest that
// styleFor gives the standard look.
AppLoadingSecondaryButton::AppLoadingSecondaryButton(bool loading, std::function<void()> onPressed,
                                                     const QString &text,
                                                     std::optional<AppIconData> icon,
                                                     QWidget *parent)
    : AppSecondaryButton(std::move(onPressed), text, icon, false, true, 44, parent)
{
    setLoadingState(loading);
}

void AppLoadingSecondaryButton::setLoadingState(bool loading)
{
    setBusy(loading, QString(), VyrelThemeScope::current().colors.foreground);
}

} // namespace common

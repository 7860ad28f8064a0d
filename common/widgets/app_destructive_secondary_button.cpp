/*
 * Configures the shared button as an outline action in the theme's destructive colour, with an
 * optional leading icon. All the work happens in the constructor; pressing is left to the base
 * class.
 */
#include "common/common_namespace.h"
#include "common/widgets/app_destructive_secondary_button.h"

#include "common/widgets/app_vyrel_action_button_style.h"
#include "ui/theme/vyrel_theme_scope.h"

namespace common {

AppDestructiveSecondaryButton::AppDestructiveSecondaryButton(std::function<void()> onPressed,
                                                             const QString &text,
                                                             std::optional<AppIconData> leadingIcon,
                                                             QWidget *parent)
    : VyrelButton(Variant::outline, text, std::move(onPressed), parent)
{
    // The theme is read once, at construction; this class does not read it again later.
    const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
    setStyleDelta(AppVyrelActionButtonStyle::destructiveOutline(
        14, theme.colors.destructive, theme.borderWidth));
    setLeadingIcon(std::move(leadingIcon), 18);
}

} // namespace common

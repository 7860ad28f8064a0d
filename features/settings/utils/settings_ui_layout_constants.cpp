/*
 * Adds the view insets found for the context widget to the fixed margins of settings lists,
 * through the helper in AppUiLayoutConstants.
 */
#include "features/features_namespace.h"
#include "features/settings/utils/settings_ui_layout_constants.h"

#include "ui/glass/app_view_insets.h"
#include "ui/theme/app_ui_layout_constants.h"

namespace features::settings {

QMargins SettingsUiLayoutConstants::listScrollPaddingOf(const QWidget *context)
{
    return AppUiLayoutConstants::scrollPaddingWithTopInset(AppViewInsets::of(context), QMargins(8, 20, 8, 0));
}

} // namespace features::settings

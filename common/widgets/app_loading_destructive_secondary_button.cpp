#include "common/common_namespace.h"
#include "common/widgets/app_loading_destructive_secondary_button.h"

#include "ui/theme/app_ui_color_constants.h"
#include "ui/theme/vyrel_theme_scope.h"

namespace common {

AppLoadingDestructiveSecondaryButton::AppLoadingDestructiveSecondaryButton(
    bool loading, std::function<void()> onPressed, const QString &text,
    std::optional<AppIconData> icon, QWidget *parent)
    : AppDestructiveSecondaryButton(nullptr, text, icon, parent)
    , action_(std::move(onPressed))
    , icon_(std::move(icon))
{
    setLoadingState(loading);
}

void AppLoadingDestructiveSecondaryButton::setLoadingState(bool loading)
{
    setOnPressed(action_ && !loading ? action_ : std::function<void()>());
    setLeadingIcon(loading ? std::nullopt : icon_, 18);
    setLoading(loading, AppUiColorConstants::destructiveInk(VyrelThemeScope::isDark()));
}

} // namespace common

#include "common/common_namespace.h"
#include "common/widgets/app_loading_primary_button.h"

#include "ui/theme/vyrel_theme_scope.h"

namespace common {

AppLoadingPrimaryButton::AppLoadingPrimaryButton(bool loading, std::function<void()> onPressed,
                                                 const QString &text,
                                                 std::optional<AppIconData> icon, QWidget *parent)
    : AppPrimaryButton(nullptr, text, icon, false, parent)
    , action_(std::move(onPressed))
    , icon_(std::move(icon))
{
    setLoadingState(loading);
}

void AppLoadingPrimaryButton::setLoadingState(bool loading)
{
    setOnPressed(action_ && !loading ? action_ : std::function<void()>());
    setLeadingIcon(loading ? std::nullopt : icon_, 18);
    setLoading(loading, VyrelThemeScope::current().colors.primaryForeground);
}

} // namespace common

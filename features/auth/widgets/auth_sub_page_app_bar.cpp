/*
 * Starts the base header with an empty title and no actions, then fills its title label from the
 * translation key once that label exists.
 */
#include "features/auth/widgets/auth_sub_page_app_bar.h"
#include "features/features_namespace.h"

#include "ui/theme/vyrel_theme_scope.h"

namespace features::auth {

AuthSubPageAppBar::AuthSubPageAppBar(const QString &titleKey, bool showBack,
                                     std::function<void()> onBack, QWidget *parent)
    : AppNestedPageHeader(QString(), std::nullopt, {}, showBack, std::move(onBack), parent)
{
    VyrelThemeScope::translateLabel(titleLabel(), titleKey);
}

} // namespace features::auth

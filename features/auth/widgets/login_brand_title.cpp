/*
 * Sets up the product name as a bold, centred 22 px label, with its text from a translation key
 * and its colour from the theme's scheme.
 */
#include "features/auth/widgets/login_brand_title.h"
#include "features/features_namespace.h"

#include "ui/theme/app_fonts.h"
#include "ui/theme/vyrel_theme_scope.h"

namespace features::auth {

LoginBrandTitle::LoginBrandTitle(QWidget *parent)
    : QLabel(parent)
{
    QFont f = AppFonts::atPixels(22);
    f.setBold(true);
    setFont(f);
    setAlignment(Qt::AlignHCenter);
    VyrelThemeScope::translateLabel(this, QStringLiteral("app_name"));
    VyrelThemeScope::colorLabel(this, &VyrelColorScheme::foreground);
}

} // namespace features::auth

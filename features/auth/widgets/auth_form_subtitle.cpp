/*
 * Sets up a wrapping, horizontally centred label whose text comes from a translation key and whose
 * colour comes from the theme's scheme, so callers pass only the key.
 */
#include "features/auth/widgets/auth_form_subtitle.h"
#include "features/features_namespace.h"

#include "ui/theme/app_fonts.h"
#include "ui/theme/vyrel_theme_scope.h"

namespace features::auth {

AuthFormSubtitle::AuthFormSubtitle(const QString &textKey, QWidget *parent)
    : QLabel(parent)
{
    QFont f = AppFonts::atPixels(14);
    setFont(f);
    setAlignment(Qt::AlignHCenter);
    setWordWrap(true);
    VyrelThemeScope::translateLabel(this, textKey);
    VyrelThemeScope::colorLabel(this, &VyrelColorScheme::mutedForeground);
}

} // namespace features::auth

#include "features/auth/widgets/login_brand_title.h"

#include "ui/theme/vyrel_theme_scope.h"

LoginBrandTitle::LoginBrandTitle(QWidget *parent)
    : QLabel(parent)
{
    QFont f(QStringLiteral("Inter"));
    f.setPixelSize(22);
    f.setBold(true);
    setFont(f);
    setAlignment(Qt::AlignHCenter);
    VyrelThemeScope::translateLabel(this, QStringLiteral("app_name"));
    VyrelThemeScope::colorLabel(this, &VyrelColorScheme::foreground);
}

#include "features/auth/widgets/login_brand_title.h"

#include "core/localization/label_translation.h"
#include "ui/theme/korvaline_vyrel_theme.h"

LoginBrandTitle::LoginBrandTitle(bool dark, QWidget *parent)
    : QLabel(LabelTranslation::translate(QStringLiteral("app_name")), parent)
{
    QFont f(QStringLiteral("Inter"));
    f.setPixelSize(22);
    f.setBold(true);
    setFont(f);
    setAlignment(Qt::AlignHCenter);
    setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                      .arg(KorvalineVyrelTheme::resolve(dark).colors.foreground.name()));
}

#include "features/auth/widgets/auth_form_subtitle.h"

#include "core/localization/label_translation.h"
#include "ui/theme/korvaline_vyrel_theme.h"

AuthFormSubtitle::AuthFormSubtitle(const QString &textKey, bool dark, QWidget *parent)
    : QLabel(LabelTranslation::translate(textKey), parent)
{
    QFont f(QStringLiteral("Inter"));
    f.setPixelSize(14);
    setFont(f);
    setAlignment(Qt::AlignHCenter);
    setWordWrap(true);
    setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                      .arg(KorvalineVyrelTheme::resolve(dark).colors.mutedForeground.name()));
}

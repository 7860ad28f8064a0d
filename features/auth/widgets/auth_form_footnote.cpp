#include "features/auth/widgets/auth_form_footnote.h"

#include "core/localization/label_translation.h"
#include "ui/theme/korvaline_vyrel_theme.h"

#include <QLabel>
#include <QVBoxLayout>

AuthFormFootnote::AuthFormFootnote(const QString &textKey, bool dark, QWidget *parent)
    : QWidget(parent)
    , label_(new QLabel(LabelTranslation::translate(textKey), this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 16);
    QFont f(QStringLiteral("Inter"));
    f.setPixelSize(10);
    label_->setFont(f);
    label_->setWordWrap(true);
    label_->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                              .arg(KorvalineVyrelTheme::resolve(dark).colors.mutedForeground.name()));
    layout->addWidget(label_);
}

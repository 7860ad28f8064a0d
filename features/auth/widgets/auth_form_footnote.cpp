/*
 * Puts a small wrapping label inside a plain widget, so the gaps above and below belong to the
 * note itself and the form around it needs no extra spacing.
 */
#include "features/auth/widgets/auth_form_footnote.h"
#include "features/features_namespace.h"

#include "ui/theme/app_fonts.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QLabel>
#include <QVBoxLayout>

namespace features::auth {

AuthFormFootnote::AuthFormFootnote(const QString &textKey, QWidget *parent)
    : QWidget(parent)
    , label_(new QLabel(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 16);
    QFont f = AppFonts::atPixels(10);
    label_->setFont(f);
    label_->setWordWrap(true);
    // The label is given a translation key and a colour-scheme member instead of finished text and
    // a fixed colour.
    VyrelThemeScope::translateLabel(label_, textKey);
    VyrelThemeScope::colorLabel(label_, &VyrelColorScheme::mutedForeground);
    layout->addWidget(label_);
}

} // namespace features::auth

/*
 * A wrapping caption label that takes its font and colour from titleStyle() on theme changes and
 * its upper-cased translation from the stored key on language changes.
 */
#include "features/features_namespace.h"
#include "features/offers/widgets/offer_detail_section_title.h"

#include "core/localization/label_translation.h"
#include "ui/theme/vyrel_theme_scope.h"

namespace features::offers {

// Reads the theme on each call, so callers should ask again after a theme change instead of
// keeping the result.
VyrelTextStyle OfferDetailSectionTitle::titleStyle()
{
    const KorvalineVyrelTheme &theme = VyrelThemeScope::current();
    VyrelTextStyle style = theme.typography.step(4).withSize(10).withWeight(500).withColor(
        theme.colors.mutedForeground);
    style.letterSpacing = 0.2;
    return style;
}

OfferDetailSectionTitle::OfferDetailSectionTitle(const QString &titleKey, QWidget *parent)
    : QLabel(parent)
    , titleKey_(titleKey)
{
    setObjectName(QStringLiteral("offerDetailSectionTitle"));
    setWordWrap(true);
    VyrelThemeScope::followTheme(this, [this] {
        const VyrelTextStyle style = titleStyle();
        setFont(style.font());
        // A QFont carries no colour, so the style's colour has to be applied separately through
        // the palette.
        QPalette palette = this->palette();
        palette.setColor(QPalette::WindowText, style.color);
        setPalette(palette);
    });
    VyrelThemeScope::followLanguage(this, [this] { setText(LabelTranslation::translateUpper(titleKey_)); });
}

} // namespace features::offers

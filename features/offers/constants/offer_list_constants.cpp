/*
 * Picks the tinted colours of the VAT-excluded badge by asking at each call whether the theme is
 * dark.
 */
#include "features/features_namespace.h"
#include "features/offers/constants/offer_list_constants.h"

#include "ui/theme/vyrel_theme_scope.h"

namespace features::offers {

AppTintedBadgeColors OfferListConstants::vatExcludedBadgeColors()
{
    return AppListBadgeColors::vatExcluded(VyrelThemeScope::isDark());
}

} // namespace features::offers

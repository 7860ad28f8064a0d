#pragma once

#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"

#include <QString>

namespace features::offers {

// Whether a tank is stainless: its flag, or a material text that names stainless steel. Legacy
// records carry no flag and are recognised by their text alone.
bool isStainlessMaterial(bool isStainless, const QString &material);
bool isStainlessOffer(const Offer &offer);
// "material_stainless" or "material_galvanized" in the current language.
QString listMaterialTypeLabel(bool isStainless, const QString &material);
QString offerListMaterialLabel(const Offer &offer);

} // namespace features::offers

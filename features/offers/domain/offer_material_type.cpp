/*
 * Sorts offers into stainless or galvanized from a flag and a free material text, and turns the
 * result into a translated label. The label functions and the offer overload all go through
 * isStainlessMaterial, so a new material word needs adding only there.
 */
#include "features/offers/domain/offer_material_type.h"
#include "features/features_namespace.h"

#include "core/localization/label_translation.h"

namespace features::offers {

bool isStainlessMaterial(bool isStainless, const QString &material)
{
    if (isStainless)
        return true;
    // The Turkish and standard names are matched as printed; the English and German words in
    // any letter case.
    if (material.contains(QStringLiteral("Paslanmaz")) || material.contains(QStringLiteral("AISI 304")))
        return true;
    // Lower-casing once lets "Rostfrei" and "EDELSTAHL" match. A text naming none of these words,
    // even an empty one, counts as not stainless and is labelled galvanized.
    const QString lower = material.toLower();
    return lower.contains(QStringLiteral("stainless")) || lower.contains(QStringLiteral("rostfrei"))
        || lower.contains(QStringLiteral("edelstahl"));
}

bool isStainlessOffer(const Offer &offer)
{
    return isStainlessMaterial(offer.isStainless, offer.material);
}

QString listMaterialTypeLabel(bool isStainless, const QString &material)
{
    return core::LabelTranslation::translate(isStainlessMaterial(isStainless, material)
                                                 ? QStringLiteral("material_stainless")
                                                 : QStringLiteral("material_galvanized"));
}

QString offerListMaterialLabel(const Offer &offer)
{
    return listMaterialTypeLabel(offer.isStainless, offer.material);
}

} // namespace features::offers

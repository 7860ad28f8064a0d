#pragma once

#include "core/models/volume_pricing_tier.h"

#include <QList>
#include <QString>

namespace core {

// The text form of a tier list as the local settings cache keeps it, and the conversions from the
// older ways of storing margins.
class VolumePricingTierResolver {
public:
    // JSON text of the array of tier maps.
    static QString encodeTiersJson(const QList<VolumePricingTier> &tiers);
    // An array of tier maps. An array in the older upper-bound form (some item has "maxVolumeM3"
    // and none has "minVolumeM3") is converted to lower bounds. PricingRuleFormatException for
    // text that is not such an array or an item that cannot be read.
    static QList<VolumePricingTier> parseTiersJson(const QString &text);
    // The single margin and maximum discount of older settings as a one-tier list from 0 m³.
    static QList<VolumePricingTier> migrateFromLegacy(double marginPercent, double maxDiscountPercent);
};

} // namespace core

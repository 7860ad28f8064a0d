/*
 * Builds the default settings and copies that carry another revision. Both prepare a Fields value
 * first and hand it to the constructor, since a finished object offers no way to change it.
 */
#include "core/models/organization_settings.h"

#include "core/models/organization_settings_firestore.h"
#include "core/models/volume_pricing_tier_list_helper.h"
#include "core/models/volume_pricing_tier_resolver.h"

#include <algorithm>
#include <cmath>

namespace core {

OrganizationSettings::OrganizationSettings(Fields fields)
    : fields_(std::move(fields))
{
}

QStringList OrganizationSettings::defaultProductionStages()
{
    return {QStringLiteral("Sac Kesim"), QStringLiteral("Büküm"), QStringLiteral("Kaynak"), QStringLiteral("Kumlama"),
            QStringLiteral("Boya"), QStringLiteral("Su Testi"), QStringLiteral("Montaj"), QStringLiteral("Sevkiyat")};
}

OrganizationSettings OrganizationSettings::defaults()
{
    // The plain numbers, the price parameters and revision 0 come from the initializers in Fields.
    // Only the members set below need more than that; left out, the three lists would be empty.
    Fields fields;
    fields.paymentTypes = PaymentTypeConfig::defaults();
    fields.productionStages = defaultProductionStages();
    fields.volumePricingTiers = VolumePricingTierResolver::migrateFromLegacy(25, 20);
    fields.thicknessRules = ThicknessRules::defaults();
    return OrganizationSettings(std::move(fields));
}

OrganizationSettings OrganizationSettings::withRevision(qint64 revision) const
{
    // Works on a copy, so the object this is called on keeps its old revision.
    Fields fields = fields_;
    fields.settingsRevision = revision;
    return OrganizationSettings(std::move(fields));
}

} // namespace core

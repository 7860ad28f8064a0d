#include "core/models/organization_settings.h"

#include "core/models/organization_settings_firestore.h"
#include "core/models/volume_pricing_tier_list_helper.h"
#include "core/models/volume_pricing_tier_resolver.h"
#include "core/stores/app_settings.h"
#include "core/utils/exchange_rate_rounding.h"
#include "core/utils/property_update_group.h"

#include <algorithm>

namespace {

double percent(double value)
{
    return std::clamp(value, 0.0, 100.0);
}

} // namespace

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
    Fields fields;
    fields.paymentTypes = PaymentTypeConfig::defaults();
    fields.productionStages = defaultProductionStages();
    fields.volumePricingTiers = VolumePricingTierResolver::migrateFromLegacy(25, 20);
    fields.thicknessRules = ThicknessRules::defaults();
    return OrganizationSettings(std::move(fields));
}

OrganizationSettings OrganizationSettings::fromAppSettings(const AppSettings &settings)
{
    Fields fields;
    fields.fullModuleWidth = settings.fullModuleWidth();
    fields.fullModuleLength = settings.fullModuleLength();
    fields.halfModuleWidth = settings.halfModuleWidth();
    fields.halfModuleLength = settings.halfModuleLength();
    fields.kdvRate = settings.kdvRate();
    fields.usdRate = settings.usdRate();
    fields.eurRate = settings.eurRate();
    fields.maxDiscountRate = settings.maxDiscountRate();
    fields.defaultProfitability = settings.defaultProfitability();
    fields.paymentTypes = settings.paymentTypes();
    fields.productionStages = settings.productionStages();
    fields.volumePricingTiers = VolumePricingTierListHelper::clone(settings.volumePricingTiers());
    fields.thicknessRules = settings.thicknessRules().clone();
    fields.priceParams = settings.priceParams();
    return OrganizationSettings(std::move(fields));
}

OrganizationSettings OrganizationSettings::withRevision(qint64 revision) const
{
    Fields fields = fields_;
    fields.settingsRevision = revision;
    return OrganizationSettings(std::move(fields));
}

void OrganizationSettings::applyTo(AppSettings &settings) const
{
    const PropertyUpdateGroup group;
    settings.bindableFullModuleWidth().setValue(fields_.fullModuleWidth);
    settings.bindableFullModuleLength().setValue(fields_.fullModuleLength);
    settings.bindableHalfModuleWidth().setValue(fields_.halfModuleWidth);
    settings.bindableHalfModuleLength().setValue(fields_.halfModuleLength);
    settings.bindableKdvRate().setValue(fields_.kdvRate);
    settings.bindableUsdRate().setValue(ExchangeRateRounding::round(fields_.usdRate));
    settings.bindableEurRate().setValue(ExchangeRateRounding::round(fields_.eurRate));
    settings.bindableMaxDiscountRate().setValue(percent(fields_.maxDiscountRate));
    settings.bindableDefaultProfitability().setValue(percent(fields_.defaultProfitability));
    settings.bindablePaymentTypes().setValue(fields_.paymentTypes);
    settings.bindableProductionStages().setValue(fields_.productionStages);
    settings.bindableVolumePricingTiers().setValue(VolumePricingTierListHelper::normalizeOrder(
        VolumePricingTierListHelper::ensureUniqueIds(VolumePricingTierListHelper::clone(fields_.volumePricingTiers))));
    settings.bindableThicknessRules().setValue(fields_.thicknessRules.clone());
    settings.bindablePriceParams().setValue(fields_.priceParams);
}

bool OrganizationSettings::isEquivalentTo(const AppSettings &settings) const
{
    cloud::MapValue mine = OrganizationSettingsFirestore::toFirestore(*this);
    cloud::MapValue theirs = OrganizationSettingsFirestore::toFirestore(fromAppSettings(settings));
    mine.erase(QString::fromLatin1(OrganizationSettingsFirestore::kSettingsRevision));
    theirs.erase(QString::fromLatin1(OrganizationSettingsFirestore::kSettingsRevision));
    // Numbers compare by value (an integer 20 equals a real 20.0), lists in order, maps by key.
    return cloud::Value::compare(cloud::Value(std::move(mine)), cloud::Value(std::move(theirs))) == 0;
}

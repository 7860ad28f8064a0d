#include "core/models/organization_settings.h"

#include "core/models/organization_settings_firestore.h"
#include "core/models/volume_pricing_tier_list_helper.h"
#include "core/models/volume_pricing_tier_resolver.h"
#include "core/stores/app_settings.h"
#include "core/utils/exchange_rate_rounding.h"
#include "core/utils/property_update_group.h"

#include <algorithm>
#include <cmath>

namespace core {

namespace {

double percent(double value)
{
    return std::clamp(value, 0.0, 100.0);
}

// A module size or an exchange rate is a positive number. A stored value that is not (NaN,
// infinite, zero, below zero: a damaged cache or a document written by hand) is refused, and the
// store keeps the last good value instead of pricing with it.
bool isPositive(double value)
{
    return std::isfinite(value) && value > 0;
}

// A price or tax rate may be nothing, never below nothing or not a number.
bool isAmount(double value)
{
    return std::isfinite(value) && value >= 0;
}

bool isUsablePrice(const BomPriceParameter &price)
{
    if (!isAmount(price.value()))
        return false;
    return std::all_of(price.valuesByThicknessMm().begin(), price.valuesByThicknessMm().end(),
                       [](const auto &entry) { return isAmount(entry.second); });
}

void setIf(QBindable<double> property, double value, bool usable)
{
    if (usable)
        property.setValue(value);
}

// Each price of `incoming` that holds only usable numbers; the others stay as `current` has them.
BomUnitPriceParameters usablePrices(const BomUnitPriceParameters &incoming, const BomUnitPriceParameters &current)
{
    QList<BomPriceParameter> prices;
    for (const QString &key : BomUnitPriceParameters::keysInFieldOrder()) {
        const BomPriceParameter &price = incoming.parameter(key);
        prices.append(isUsablePrice(price) ? price : current.parameter(key));
    }
    return BomUnitPriceParameters::fromList(prices);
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
    setIf(settings.bindableFullModuleWidth(), fields_.fullModuleWidth, isPositive(fields_.fullModuleWidth));
    setIf(settings.bindableFullModuleLength(), fields_.fullModuleLength, isPositive(fields_.fullModuleLength));
    setIf(settings.bindableHalfModuleWidth(), fields_.halfModuleWidth, isPositive(fields_.halfModuleWidth));
    setIf(settings.bindableHalfModuleLength(), fields_.halfModuleLength, isPositive(fields_.halfModuleLength));
    setIf(settings.bindableKdvRate(), fields_.kdvRate, isAmount(fields_.kdvRate));
    const double usd = ExchangeRateRounding::round(fields_.usdRate);
    const double eur = ExchangeRateRounding::round(fields_.eurRate);
    setIf(settings.bindableUsdRate(), usd, isPositive(usd));
    setIf(settings.bindableEurRate(), eur, isPositive(eur));
    setIf(settings.bindableMaxDiscountRate(), percent(fields_.maxDiscountRate), !std::isnan(fields_.maxDiscountRate));
    setIf(settings.bindableDefaultProfitability(), percent(fields_.defaultProfitability),
          !std::isnan(fields_.defaultProfitability));
    settings.bindablePaymentTypes().setValue(fields_.paymentTypes);
    settings.bindableProductionStages().setValue(fields_.productionStages);
    settings.bindableVolumePricingTiers().setValue(VolumePricingTierListHelper::normalizeOrder(
        VolumePricingTierListHelper::ensureUniqueIds(VolumePricingTierListHelper::clone(fields_.volumePricingTiers))));
    settings.bindableThicknessRules().setValue(fields_.thicknessRules.clone());
    settings.bindablePriceParams().setValue(usablePrices(fields_.priceParams, settings.priceParams()));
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

} // namespace core

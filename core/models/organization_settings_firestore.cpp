/*
 * Maps the organisation settings to document fields and back. Writing is a straight conversion,
 * while reading goes through one small reader per kind of field, each of which decides for itself
 * what missing or malformed content turns into. Values pass through FirestoreJson wherever a model
 * class has its own JSON form, so those classes stay the one place that knows their layout. Lists
 * differ in how strict they are: a bad price entry is skipped, but a bad volume tier discards the
 * whole stored ladder.
 */
#include "core/models/organization_settings_firestore.h"

#include "core/models/json_text_form.h"
#include "core/models/pricing_rule_format_exception.h"
#include "core/models/volume_pricing_tier_list_helper.h"
#include "core/models/volume_pricing_tier_resolver.h"
#include "core/utils/exchange_rate_rounding.h"
#include "core/utils/firestore_json.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <limits>

namespace core {

namespace {

using Keys = OrganizationSettingsFirestore;

QString key(const char *name)
{
    return QString::fromLatin1(name);
}

// Gives a pointer into `data`, or null when the key is absent. The pointer is usable only while
// the map lives and the entry stays in it. A key that holds a stored null still gives a pointer,
// so callers check the type as well.
const cloud::Value *field(const cloud::MapValue &data, const char *name)
{
    const auto it = data.find(key(name));
    return it == data.end() ? nullptr : &it->second;
}

// Text is not parsed here: a rate stored as the string "20" takes the fallback, just like a
// missing one.
double numberOr(const cloud::MapValue &data, const char *name, double fallback)
{
    const cloud::Value *value = field(data, name);
    return value && value->isNumber() ? value->toDouble() : fallback;
}

QList<PaymentTypeConfig> readPaymentTypes(const cloud::MapValue &data)
{
    // The full maps win when there is at least one map among them; otherwise the labels.
    if (const cloud::Value *configs = field(data, Keys::kPaymentTypeConfigs); configs && configs->isArray()) {
        // One map is enough to choose this list, and then all of its items go to parseList, which
        // also accepts bare labels. An empty list or one without maps falls through to the labels.
        const cloud::ArrayValue &items = configs->toArray();
        if (std::any_of(items.begin(), items.end(), [](const cloud::Value &item) { return item.isMap(); }))
            return PaymentTypeConfig::parseList(FirestoreJson::toJson(*configs));
    }
    const cloud::Value *labels = field(data, Keys::kPaymentTypes);
    // An absent key becomes an undefined value, for which parseList returns the default payment
    // types. An empty stored array is different: it is still an array and gives no types at all.
    return PaymentTypeConfig::parseList(labels ? FirestoreJson::toJson(*labels) : QJsonValue(QJsonValue::Undefined));
}

QStringList readProductionStages(const cloud::MapValue &data)
{
    const cloud::Value *stages = field(data, Keys::kProductionStages);
    // Only a missing or non-array field brings the default stages; a stored empty list stays
    // empty.
    if (!stages || !stages->isArray())
        return OrganizationSettings::defaultProductionStages();
    QStringList list;
    // Items that are not text are kept as their text form, so the number of stages and their order
    // match the stored array.
    for (const cloud::Value &item : stages->toArray())
        list.append(JsonTextForm::of(FirestoreJson::toJson(item)));
    return list;
}

// Both stored forms of the tiers, the array and the JSON text, pass through here, so they come out
// under the same id and order rules.
QList<VolumePricingTier> uniqueAndSorted(const QList<VolumePricingTier> &tiers)
{
    return VolumePricingTierListHelper::normalizeOrder(VolumePricingTierListHelper::ensureUniqueIds(tiers));
}

// The same call with the same numbers stands in OrganizationSettings::defaults(); change both
// together, or a document without tiers will read differently from the built-in settings.
QList<VolumePricingTier> defaultTiers()
{
    return VolumePricingTierResolver::migrateFromLegacy(25, 20);
}

QList<VolumePricingTier> readTiers(const cloud::MapValue &data)
{
    const cloud::Value *stored = field(data, Keys::kVolumePricingTiers);
    if (!stored)
        return defaultTiers();
    // The try block encloses the whole loop on purpose: a tier that throws ends the reading, and
    // the tiers collected so far are dropped with it. Three good tiers and one bad one therefore
    // give the default ladder, not three tiers.
    try {
        if (stored->isArray()) {
            QList<VolumePricingTier> tiers;
            for (const cloud::Value &item : stored->toArray()) {
                if (!item.isMap())
                    return defaultTiers();
                tiers.append(VolumePricingTier::fromJson(FirestoreJson::toJson(item).toObject()));
            }
            return uniqueAndSorted(tiers);
        }
        // The tiers may also be stored as one JSON text. An empty text and any other type end at
        // the defaults below.
        if (stored->isString() && !stored->toString().isEmpty())
            return uniqueAndSorted(VolumePricingTierResolver::parseTiersJson(stored->toString()));
    } catch (const PricingRuleFormatException &) {
        // One unreadable tier makes the whole ladder untrustworthy.
    }
    return defaultTiers();
}

BomUnitPriceParameters readPriceParams(const cloud::MapValue &data)
{
    const cloud::Value *stored = field(data, Keys::kPriceParams);
    if (!stored || !stored->isArray())
        return BomUnitPriceParameters();
    QList<BomPriceParameter> read;
    for (const cloud::Value &item : stored->toArray()) {
        if (!item.isMap())
            continue;
        // Here the try block sits inside the loop, so that a failure costs one entry and the rest
        // are still read.
        try {
            read.append(BomPriceParameter::fromJson(FirestoreJson::toJson(item).toObject()));
        } catch (const PricingRuleFormatException &) {
            // A single bad price is skipped; its key takes the default.
        }
    }
    // When nothing readable is left, the result is the same as for a missing field.
    return read.isEmpty() ? BomUnitPriceParameters() : BomUnitPriceParameters::fromList(read);
}

qint64 readRevision(const cloud::MapValue &data)
{
    const cloud::Value *stored = field(data, Keys::kSettingsRevision);
    if (!stored || !stored->isNumber())
        return 0;
    // Integers are returned directly because a detour through double would lose digits above 2^53.
    if (stored->isInteger())
        return stored->toInteger();
    // Cuts towards zero, so 7.9 becomes 7 and -7.9 becomes -7.
    const double real = std::trunc(stored->toDouble());
    // This has to come before the clamp, which would let NaN through to the integer conversion.
    // Infinity needs no such test, as the clamp brings it to 9.0e18, still below the largest
    // qint64 of about 9.22e18.
    if (std::isnan(real))
        return 0;
    // Clamped so a wild value cannot overflow the conversion.
    return qint64(std::clamp(real, -9.0e18, 9.0e18));
}

} // namespace

// Numbers go out as they are; the rounding and the limits are applied on reading, in
// fromFirestore.
cloud::MapValue OrganizationSettingsFirestore::toFirestore(const OrganizationSettings &settings)
{
    cloud::ArrayValue labels;
    cloud::ArrayValue configs;
    // Both lists are filled in the same pass, so the label and the full map of a payment type
    // share the same position.
    for (const PaymentTypeConfig &type : settings.paymentTypes()) {
        labels.emplace_back(type.label());
        configs.push_back(FirestoreJson::toValue(type.toJson()));
    }
    cloud::ArrayValue stages;
    for (const QString &stage : settings.productionStages())
        stages.emplace_back(stage);
    cloud::ArrayValue tiers;
    for (const VolumePricingTier &tier : settings.volumePricingTiers())
        tiers.push_back(FirestoreJson::toValue(tier.toJson()));
    cloud::ArrayValue prices;
    for (const BomPriceParameter &price : settings.priceParams().toList())
        prices.push_back(FirestoreJson::toValue(price.toJson()));

    return cloud::MapValue{
        {key(kFullModuleWidth), settings.fullModuleWidth()},
        {key(kFullModuleLength), settings.fullModuleLength()},
        {key(kHalfModuleWidth), settings.halfModuleWidth()},
        {key(kHalfModuleLength), settings.halfModuleLength()},
        {key(kKdvRate), settings.kdvRate()},
        {key(kUsdRate), settings.usdRate()},
        {key(kEurRate), settings.eurRate()},
        {key(kMaxDiscountRate), settings.maxDiscountRate()},
        {key(kDefaultProfitability), settings.defaultProfitability()},
        {key(kPaymentTypes), cloud::Value(std::move(labels))},
        {key(kPaymentTypeConfigs), cloud::Value(std::move(configs))},
        {key(kProductionStages), cloud::Value(std::move(stages))},
        {key(kVolumePricingTiers), cloud::Value(std::move(tiers))},
        {key(kThicknessRules), FirestoreJson::toValue(settings.thicknessRules().toJson())},
        {key(kSettingsRevision), settings.settingsRevision()},
        {key(kPriceParams), cloud::Value(std::move(prices))},
    };
}

OrganizationSettings OrganizationSettingsFirestore::fromFirestore(const cloud::MapValue &data)
{
    // Serves only for the plain numbers, which have initializers in Fields. Its lists are empty,
    // so their defaults come from the reader functions instead.
    const OrganizationSettings::Fields defaults;
    OrganizationSettings::Fields fields;
    fields.fullModuleWidth = numberOr(data, kFullModuleWidth, defaults.fullModuleWidth);
    fields.fullModuleLength = numberOr(data, kFullModuleLength, defaults.fullModuleLength);
    fields.halfModuleWidth = numberOr(data, kHalfModuleWidth, defaults.halfModuleWidth);
    fields.halfModuleLength = numberOr(data, kHalfModuleLength, defaults.halfModuleLength);
    fields.kdvRate = numberOr(data, kKdvRate, defaults.kdvRate);
    // The fallback is rounded too, so the rate follows the same rule wherever it came from.
    fields.usdRate = ExchangeRateRounding::round(numberOr(data, kUsdRate, defaults.usdRate));
    fields.eurRate = ExchangeRateRounding::round(numberOr(data, kEurRate, defaults.eurRate));
    // A stored 150 is read as 100 and a stored -5 as 0; the profitability below has the same
    // limits.
    fields.maxDiscountRate = std::clamp(numberOr(data, kMaxDiscountRate, defaults.maxDiscountRate), 0.0, 100.0);
    fields.defaultProfitability =
        std::clamp(numberOr(data, kDefaultProfitability, defaults.defaultProfitability), 0.0, 100.0);
    fields.paymentTypes = readPaymentTypes(data);
    fields.productionStages = readProductionStages(data);
    fields.volumePricingTiers = readTiers(data);
    const cloud::Value *rules = field(data, kThicknessRules);
    // A missing field is passed on as a JSON null, which leaves the choice of default rules to
    // ThicknessRules.
    fields.thicknessRules = ThicknessRules::fromJson(rules ? FirestoreJson::toJson(*rules) : QJsonValue());
    fields.priceParams = readPriceParams(data);
    fields.settingsRevision = readRevision(data);
    return OrganizationSettings(std::move(fields));
}

} // namespace core

/*
 * Holds one unit price with its currency and turns it into lira, where the two steel-sheet keys
 * can be priced by sheet thickness. Stored data enters through fromJson, which brings every usable
 * thickness key to a normal form and ends in withThicknessPricesMigrated; toJson writes the same
 * shape back. A thickness lookup normalises its input, picks an existing map key with nearestSlot,
 * and falls back to the base price or currency when it finds none. toTlForThickness joins the two
 * lookups and converts with the caller's rates.
 */
#include "core/models/bom_price_parameter.h"

#include "core/models/json_text_form.h"
#include "core/models/pricing_rule_format_exception.h"

#include <cmath>
#include <limits>

namespace core {

namespace {

constexpr double kSlotTolerance = 0.001;

// Writes 1.5 as "1.5" and 2.0 as "2.0", which parseThicknessKey reads back to the same number.
// Keys that differ only after the first decimal would share one JSON name.
QString thicknessKey(double mm)
{
    return QString::number(mm, 'f', 1);
}

// A stored per-thickness key: a standard slot, or the thickness to one decimal.
std::optional<double> parseThicknessKey(const QString &key)
{
    bool ok = false;
    const double mm = key.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(mm))
        return std::nullopt;
    return normalizeDynamicSheetThicknessPriceMm(mm);
}

// The key of `map` nearest to `thicknessMm`: one within the tolerance of the normalised
// thickness if there is one, else the closest, the earlier one winning a tie.
template<typename Map>
std::optional<double> nearestSlot(const Map &map, double thicknessMm)
{
    // An empty result tells the callers to use the base price or currency.
    if (map.empty())
        return std::nullopt;
    // The thickness is rounded before distances are measured: 1.74 becomes 1.7, which lies 0.2
    // from slot 1.5 and 0.3 from slot 2.0, so 1.5 is chosen.
    const double normalized = normalizeDynamicSheetThicknessPriceMm(thicknessMm);
    for (const auto &[slot, value] : map) {
        if (std::fabs(slot - normalized) < kSlotTolerance)
            return slot;
    }
    std::optional<double> best;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (const auto &[slot, value] : map) {
        const double distance = std::fabs(slot - normalized);
        // The strict comparison keeps the first of two equally near keys. For a NaN or infinite
        // thickness no distance is ever smaller, so the result stays empty even though the map has
        // entries.
        if (distance < bestDistance) {
            best = slot;
            bestDistance = distance;
        }
    }
    return best;
}

// The rates are lira per unit of the foreign currency: 3.3 in usd at a usdRate of 40 gives 132. A
// lira price ignores both rates.
double inLira(double price, PriceCurrency currency, double usdRate, double eurRate)
{
    switch (currency) {
    case PriceCurrency::usd:
        return price * usdRate;
    case PriceCurrency::eur:
        return price * eurRate;
    case PriceCurrency::tl:
        break;
    }
    return price;
}

} // namespace

const QList<double> &standardSheetThicknessSlotsMm()
{
    static const QList<double> standardSlots{0.8, 1.0, 1.2, 1.5, 2.0, 2.5, 3.0};
    return standardSlots;
}

bool isSteelSheetPriceParameterKey(const QString &key)
{
    // The comparison is exact, case included; this test alone decides whether the per-thickness
    // maps take part in pricing.
    return key == u"steel_stainless" || key == u"steel_galvanized";
}

std::optional<double> normalizeSheetThicknessPriceMm(double thicknessMm)
{
    for (double slot : standardSheetThicknessSlotsMm()) {
        // Returns the slot's own number rather than the input, so 1.4995 yields exactly 1.5. Slots
        // are at least 0.2 apart, so no more than one can match.
        if (std::fabs(slot - thicknessMm) < kSlotTolerance)
            return slot;
    }
    return std::nullopt;
}

// Gives nearly equal thicknesses the same double, which map keys need because std::map compares
// them exactly. 1.5004 becomes slot 1.5, while 1.26 matches no slot and becomes 1.3.
double normalizeDynamicSheetThicknessPriceMm(double thicknessMm)
{
    if (const auto slot = normalizeSheetThicknessPriceMm(thicknessMm))
        return *slot;
    // Written with one decimal and read back; Qt rounds the exact binary value, halves away
    // from zero.
    return QString::number(thicknessMm, 'f', 1).toDouble();
}

// Stores the maps as given, without normalising or migrating. A steel price built here with empty
// maps answers every thickness with its base price until withThicknessPricesMigrated fills them.
BomPriceParameter::BomPriceParameter(QString key, QString name, double value, PriceCurrency currency,
                                     ValuesByThickness valuesByThicknessMm, CurrenciesByThickness currenciesByThicknessMm)
    : key_(std::move(key))
    , name_(std::move(name))
    , value_(value)
    , currency_(currency)
    , valuesByThicknessMm_(std::move(valuesByThicknessMm))
    , currenciesByThicknessMm_(std::move(currenciesByThicknessMm))
{
}

bool BomPriceParameter::hasThicknessPrices() const
{
    return isSteelSheetPriceParameterKey(key_);
}

// An omitted argument keeps the current content, but a map that is passed and empty replaces it,
// which is how the per-thickness entries can be cleared.
BomPriceParameter BomPriceParameter::copyWith(std::optional<double> value, std::optional<PriceCurrency> currency,
                                              std::optional<ValuesByThickness> valuesByThicknessMm,
                                              std::optional<CurrenciesByThickness> currenciesByThicknessMm) const
{
    return BomPriceParameter(key_, name_, value.value_or(value_), currency.value_or(currency_),
                             valuesByThicknessMm ? std::move(*valuesByThicknessMm) : valuesByThicknessMm_,
                             currenciesByThicknessMm ? std::move(*currenciesByThicknessMm) : currenciesByThicknessMm_);
}

QJsonObject BomPriceParameter::toJson() const
{
    QJsonObject json{
        {QStringLiteral("key"), key_},
        {QStringLiteral("name"), name_},
        {QStringLiteral("value"), value_},
        {QStringLiteral("currency"), priceCurrencyName(currency_)},
    };
    // Written for whatever key holds entries, not just the steel ones, so maps on other keys
    // survive saving too.
    if (!valuesByThicknessMm_.empty()) {
        QJsonObject values;
        for (const auto &[mm, price] : valuesByThicknessMm_)
            values.insert(thicknessKey(mm), price);
        json.insert(QStringLiteral("valuesByThicknessMm"), values);
    }
    if (!currenciesByThicknessMm_.empty()) {
        QJsonObject currencies;
        for (const auto &[mm, currency] : currenciesByThicknessMm_)
            currencies.insert(thicknessKey(mm), priceCurrencyName(currency));
        json.insert(QStringLiteral("currenciesByThicknessMm"), currencies);
    }
    return json;
}

BomPriceParameter BomPriceParameter::fromJson(const QJsonObject &json)
{
    const QJsonValue key = json.value(QStringLiteral("key"));
    const QJsonValue name = json.value(QStringLiteral("name"));
    const QJsonValue value = json.value(QStringLiteral("value"));
    const QJsonValue currencyName = json.value(QStringLiteral("currency"));
    // A missing field reads as an undefined value, fails its type test and is rejected like a
    // wrong type.
    if (!key.isString() || !name.isString() || !value.isDouble() || !currencyName.isString())
        throw PricingRuleFormatException(QStringLiteral("Unit price: \"key\", \"name\", \"value\" or \"currency\" has the wrong type"));
    const auto currency = priceCurrencyFromName(currencyName.toString());
    if (!currency)
        throw PricingRuleFormatException(QStringLiteral("Unit price: unknown currency \"%1\"").arg(currencyName.toString()));

    ValuesByThickness values;
    const QJsonValue storedValues = json.value(QStringLiteral("valuesByThicknessMm"));
    // Anything but an object counts as no per-thickness prices, which for a steel key makes the
    // migration below fill all standard slots.
    if (storedValues.isObject()) {
        const QJsonObject map = storedValues.toObject();
        for (auto it = map.begin(); it != map.end(); ++it) {
            const auto mm = parseThicknessKey(it.key());
            // Names that normalise to the same thickness, such as "1.5" and "1.50", share one
            // entry, and the one met later wins.
            if (mm && it.value().isDouble())
                values[*mm] = it.value().toDouble();
        }
    }
    CurrenciesByThickness currencies;
    const QJsonValue storedCurrencies = json.value(QStringLiteral("currenciesByThicknessMm"));
    if (storedCurrencies.isObject()) {
        const QJsonObject map = storedCurrencies.toObject();
        for (auto it = map.begin(); it != map.end(); ++it) {
            const auto mm = parseThicknessKey(it.key());
            if (!mm || it.value().isNull())
                continue;
            // An entry whose currency is not recognised is dropped instead of failing the whole
            // price; if its thickness has a price, the migration gives it the base currency.
            if (const auto slotCurrency = priceCurrencyFromName(JsonTextForm::of(it.value())))
                currencies[*mm] = *slotCurrency;
        }
    }
    return BomPriceParameter(key.toString(), name.toString(), value.toDouble(), *currency, std::move(values),
                             std::move(currencies))
        .withThicknessPricesMigrated();
}

BomPriceParameter BomPriceParameter::withThicknessPricesMigrated() const
{
    if (!hasThicknessPrices())
        return *this;
    ValuesByThickness values = valuesByThicknessMm_;
    // Only a wholly empty map is filled. If just 1.0 has a price, the other slots stay absent and
    // nearestSlot serves the 1.0 price for every finite thickness.
    if (values.empty()) {
        for (double slot : standardSheetThicknessSlotsMm())
            values[slot] = value_;
    }
    CurrenciesByThickness currencies = currenciesByThicknessMm_;
    // try_emplace leaves a currency that is already set alone. Without an entry of its own, a
    // priced slot would take the currency of the nearest slot that has one.
    for (const auto &[mm, price] : values)
        currencies.try_emplace(mm, currency_);
    return copyWith(std::nullopt, std::nullopt, std::move(values), std::move(currencies));
}

double BomPriceParameter::toTl(double usdRate, double eurRate) const
{
    return inLira(value_, currency_, usdRate, eurRate);
}

double BomPriceParameter::priceForThicknessMm(double thicknessMm) const
{
    if (!hasThicknessPrices())
        return value_;
    const auto slot = nearestSlot(valuesByThicknessMm_, thicknessMm);
    // nearestSlot returns a key taken from this same map, so at() finds it.
    return slot ? valuesByThicknessMm_.at(*slot) : value_;
}

// Searches the currency map on its own, independently of the slot priceForThicknessMm picks in the
// price map.
PriceCurrency BomPriceParameter::currencyForThicknessMm(double thicknessMm) const
{
    if (!hasThicknessPrices())
        return currency_;
    const auto slot = nearestSlot(currenciesByThicknessMm_, thicknessMm);
    return slot ? currenciesByThicknessMm_.at(*slot) : currency_;
}

// For a key without thickness prices both lookups return the base figures, so the result equals
// toTl.
double BomPriceParameter::toTlForThickness(double thicknessMm, double usdRate, double eurRate) const
{
    return inLira(priceForThicknessMm(thicknessMm), currencyForThicknessMm(thicknessMm), usdRate, eurRate);
}

} // namespace core

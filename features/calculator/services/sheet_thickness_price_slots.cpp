/*
 * Fills in missing thickness slots in the two steel unit prices, so that a lookup by sheet
 * thickness finds a price and a currency. The public method copies the price list, asks the
 * material's profile for its thicknesses and hands each matching parameter to a helper. The helper
 * returns a new parameter only when a slot was added, and that result decides whether the list is
 * rebuilt or the caller's prices go back as they were.
 */
#include "features/calculator/services/sheet_thickness_price_slots.h"
#include "features/features_namespace.h"

#include <cmath>

namespace features::calculator {

namespace {

// Keys are doubles, so a slot matches by distance and not by equality: 1.5004 counts as 1.5, while
// 1.502 is a slot of its own.
constexpr double kSlotTolerance = 0.001;

template<typename Map>
std::optional<double> keyWithin(const Map &map, double slot)
{
    for (const auto &[mm, value] : map) {
        if (std::fabs(mm - slot) < kSlotTolerance)
            return mm;
    }
    return std::nullopt;
}

// The first key of the map, replaced only by a later key strictly nearer to `slot`.
template<typename Map>
std::optional<double> nearestKey(const Map &map, double slot)
{
    std::optional<double> best;
    double bestDistance = 0.0;
    for (const auto &[mm, value] : map) {
        const double distance = std::fabs(mm - slot);
        // The first key is taken whatever its distance, since bestDistance starts at 0 and nothing
        // could be nearer. With keys 1.0 and 2.0, slot 1.5 stays at 1.0.
        if (!best || distance < bestDistance) {
            best = mm;
            bestDistance = distance;
        }
    }
    return best;
}

PriceCurrency seededCurrency(const BomPriceParameter::CurrenciesByThickness &currencies,
                             double slot, PriceCurrency base)
{
    // An empty currency map falls back to the parameter's own currency.
    const std::optional<double> nearest = nearestKey(currencies, slot);
    return nearest ? currencies.at(*nearest) : base;
}

// The parameter with a slot for every thickness, or nothing when it already had them all.
std::optional<BomPriceParameter> withSlots(const BomPriceParameter &parameter,
                                           const QList<double> &thicknesses)
{
    BomPriceParameter::ValuesByThickness prices = parameter.valuesByThicknessMm();
    BomPriceParameter::CurrenciesByThickness currencies = parameter.currenciesByThicknessMm();
    const std::size_t currenciesBefore = currencies.size();
    bool added = false;

    for (double thickness : thicknesses) {
        const double slot = normalizeDynamicSheetThicknessPriceMm(thickness);
        // A slot that has a price may still lack a currency; only the currency is then added and
        // the price stays untouched.
        if (keyWithin(prices, slot)) {
            if (!keyWithin(currencies, slot))
                currencies[slot] = seededCurrency(currencies, slot, parameter.currency());
            continue;
        }
        // Both lookups finish before either map gets the new slot, as otherwise the slot would
        // find itself as its nearest key. With 1.0 at 50 and 2.0 at 80, slot 1.2 takes 50.
        const std::optional<double> nearestPrice = nearestKey(prices, slot);
        const double price = nearestPrice ? prices.at(*nearestPrice) : parameter.value();
        const PriceCurrency currency = seededCurrency(currencies, slot, parameter.currency());
        prices[slot] = price;
        currencies[slot] = currency;
        added = true;
    }
    // A currency added to an already priced slot does not set `added`; it shows only in the grown
    // map size.
    if (!added && currencies.size() == currenciesBefore)
        return std::nullopt;
    return parameter.copyWith(std::nullopt, std::nullopt, std::move(prices), std::move(currencies));
}

} // namespace

BomUnitPriceParameters SheetThicknessPriceSlots::ensureSlotsForRules(
    const BomUnitPriceParameters &unitPrices, const ThicknessRules &rules)
{
    QList<BomPriceParameter> list = unitPrices.toList();
    bool changed = false;
    const struct {
        const char *key;
        const MaterialThicknessProfile &profile;
    } steels[] = {{"steel_stainless", rules.chrome()}, {"steel_galvanized", rules.galvanized()}};

    for (const auto &steel : steels) {
        const QString key = QString::fromLatin1(steel.key);
        for (BomPriceParameter &parameter : list) {
            if (parameter.key() != key)
                continue;
            if (auto updated = withSlots(parameter, steel.profile.collectThicknessMmValues())) {
                parameter = *updated;
                changed = true;
            }
            // Only the first parameter with this key is filled.
            break;
        }
    }
    return changed ? BomUnitPriceParameters::fromList(list) : unitPrices;
}

} // namespace features::calculator

#pragma once

#include "core/models/price_currency.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <map>
#include <optional>

namespace core {

// One unit price of the bill of materials. The two steel-sheet prices may in addition hold one
// price and one currency per standard sheet thickness; for every other key those maps play no
// part in any price.
//
// The per-thickness maps are ordered by thickness, so "the earlier slot" on a tie is the
// thinner one.
class BomPriceParameter {
public:
    using ValuesByThickness = std::map<double, double>;
    using CurrenciesByThickness = std::map<double, PriceCurrency>;

    BomPriceParameter() = default;
    BomPriceParameter(QString key, QString name, double value, PriceCurrency currency,
                      ValuesByThickness valuesByThicknessMm = {}, CurrenciesByThickness currenciesByThicknessMm = {});

    const QString &key() const { return key_; }
    const QString &name() const { return name_; }
    double value() const { return value_; }
    PriceCurrency currency() const { return currency_; }
    const ValuesByThickness &valuesByThicknessMm() const { return valuesByThicknessMm_; }
    const CurrenciesByThickness &currenciesByThicknessMm() const { return currenciesByThicknessMm_; }
    bool hasThicknessPrices() const;

    // `key` and `name` never change.
    BomPriceParameter copyWith(std::optional<double> value = std::nullopt,
                               std::optional<PriceCurrency> currency = std::nullopt,
                               std::optional<ValuesByThickness> valuesByThicknessMm = std::nullopt,
                               std::optional<CurrenciesByThickness> currenciesByThicknessMm = std::nullopt) const;

    // {"key", "name", "value", "currency"}, plus "valuesByThicknessMm" and
    // "currenciesByThicknessMm" (keyed by the thickness with one decimal) when not empty.
    QJsonObject toJson() const;
    // PricingRuleFormatException when "key" or "name" is not text, "value" not a number or
    // "currency" not the name of a currency. Unreadable per-thickness entries are skipped. The
    // result is migrated.
    static BomPriceParameter fromJson(const QJsonObject &json);

    // A steel price with no per-thickness prices gets its base price in every standard slot, and
    // every per-thickness price without a currency gets the base currency. Other keys are left
    // as they are. Migrating twice changes nothing more.
    BomPriceParameter withThicknessPricesMigrated() const;

    double toTl(double usdRate, double eurRate) const;
    // The price, currency and lira price at the slot nearest to `thicknessMm`.
    double priceForThicknessMm(double thicknessMm) const;
    PriceCurrency currencyForThicknessMm(double thicknessMm) const;
    double toTlForThickness(double thicknessMm, double usdRate, double eurRate) const;

    friend bool operator==(const BomPriceParameter &, const BomPriceParameter &) = default;

private:
    QString key_;
    QString name_;
    double value_ = 0;
    PriceCurrency currency_ = PriceCurrency::tl;
    ValuesByThickness valuesByThicknessMm_;
    CurrenciesByThickness currenciesByThicknessMm_;
};

// 0.8, 1.0, 1.2, 1.5, 2.0, 2.5 and 3.0 mm.
const QList<double> &standardSheetThicknessSlotsMm();
bool isSteelSheetPriceParameterKey(const QString &key);
// The standard slot within 0.001 mm of `thicknessMm`, if any.
std::optional<double> normalizeSheetThicknessPriceMm(double thicknessMm);
// That slot, or else the thickness rounded to one decimal.
double normalizeDynamicSheetThicknessPriceMm(double thicknessMm);

} // namespace core

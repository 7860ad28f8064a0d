/*
 * Checks the full set of unit prices and the single entries it is made of. The set is built from a
 * list, with defaults for keys the list lacks, and is turned back into a list in a fixed order;
 * entries travel as JSON objects, where a wrong basic field throws. Steel entries also carry
 * prices and currencies by thickness, which reading migrates and lookups match to the nearest
 * slot. Other keys price from their base value alone.
 */
#include "core/models/bom_unit_price_parameters.h"
#include "core/models/pricing_rule_format_exception.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace core;

namespace {

// Text that is not a JSON object gives an empty object and no error, so a case tests the field it
// names only if its text is well formed.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

TEST(BomUnitPriceParametersTest, DefaultsHoldAll23PricesInListOrder)
{
    const BomUnitPriceParameters defaults;
    const QList<BomPriceParameter> list = defaults.toList();
    // Has to be fatal, because at(9) below needs a list of at least ten entries.
    ASSERT_EQ(list.size(), 23);
    QStringList keys;
    for (const BomPriceParameter &p : list)
        keys.append(p.key());
    EXPECT_EQ(keys, BomUnitPriceParameters::keysInListOrder());
    EXPECT_EQ(keys.first(), QStringLiteral("steel_stainless"));
    EXPECT_EQ(keys.at(9), QStringLiteral("ladder_base"));

    EXPECT_EQ(defaults.ladderBase().name(), QStringLiteral("Tırmanma Merdiveni"));
    EXPECT_EQ(defaults.seal18mm().currency(), PriceCurrency::eur);
    EXPECT_EQ(defaults.seal18mm().value(), 0.2);
    EXPECT_EQ(defaults.montageBonus().value(), 100.0);
    // Steel prices carry their base price and currency in all seven slots.
    EXPECT_EQ(defaults.steelStainless().valuesByThicknessMm().size(), 7u);
    EXPECT_EQ(defaults.steelStainless().valuesByThicknessMm().at(2.5), 3.3);
    EXPECT_EQ(defaults.steelGalvanized().currenciesByThicknessMm().at(0.8), PriceCurrency::usd);
    EXPECT_TRUE(defaults.labor().valuesByThicknessMm().empty());
}

TEST(BomUnitPriceParametersTest, ListTakesLaterDuplicatesIgnoresStrangersAndDefaultsTheRest)
{
    // The second labor entry replaces the first, so 650 wins over 600, and the unknown key is
    // dropped without an error.
    const BomUnitPriceParameters prices = BomUnitPriceParameters::fromList({
        BomPriceParameter(QStringLiteral("labor"), QStringLiteral("x"), 600, PriceCurrency::tl),
        BomPriceParameter(QStringLiteral("labor"), QStringLiteral("Üretim İşçiliği"), 650, PriceCurrency::tl),
        BomPriceParameter(QStringLiteral("not_a_key"), QStringLiteral("?"), 1, PriceCurrency::tl),
    });
    EXPECT_EQ(prices.labor().value(), 650);
    const BomUnitPriceParameters defaults;
    // Every key except labor has to equal its default, which shows that a partial list is filled
    // up and that the stranger changed nothing.
    for (const QString &key : BomUnitPriceParameters::keysInFieldOrder()) {
        if (key != u"labor") {
            EXPECT_EQ(prices.parameter(key), defaults.parameter(key)) << key.toStdString();
        }
    }
    // A lookup by unknown key throws, although the same key inside a list is ignored.
    EXPECT_THROW(prices.parameter(QStringLiteral("not_a_key")), std::out_of_range);
}

TEST(BomUnitPriceParametersTest, JsonRoundTripKeepsEveryPrice)
{
    QList<BomPriceParameter> edited = BomUnitPriceParameters().toList();
    // The two nullopt arguments leave value and currency as they are, while the maps replace the
    // old ones whole, so only the slots 1.5 and 2.2 remain. Their currencies differ from each
    // other, so a mix-up between slots would show.
    edited[0] = edited[0].copyWith(std::nullopt, std::nullopt, BomPriceParameter::ValuesByThickness{{1.5, 4.1}, {2.2, 5}},
                                   BomPriceParameter::CurrenciesByThickness{{1.5, PriceCurrency::eur}, {2.2, PriceCurrency::tl}});
    edited[5] = edited[5].copyWith(0.35, PriceCurrency::usd);
    const BomUnitPriceParameters original = BomUnitPriceParameters::fromList(edited);

    QList<BomPriceParameter> read;
    for (const BomPriceParameter &p : original.toList()) {
        // Going through real text and not just the object also tests how numbers and thickness
        // keys are written and parsed again.
        const QByteArray text = QJsonDocument(p.toJson()).toJson();
        read.append(BomPriceParameter::fromJson(QJsonDocument::fromJson(text).object()));
    }
    EXPECT_EQ(BomUnitPriceParameters::fromList(read), original);

    // Non-steel defaults write only the four base keys; steel writes the slots with one decimal.
    EXPECT_EQ(original.labor().toJson().keys(),
              (QStringList{QStringLiteral("currency"), QStringLiteral("key"), QStringLiteral("name"), QStringLiteral("value")}));
    EXPECT_EQ(original.steelStainless().toJson().value(QStringLiteral("valuesByThicknessMm")).toObject().keys(),
              (QStringList{QStringLiteral("1.5"), QStringLiteral("2.2")}));
}

TEST(BomPriceParameterTest, RejectsEntriesOfTheWrongShape)
{
    // Each text breaks one rule: key and name must be strings, value must be a number and not
    // numeric text, and the currency must be present as a lower-case code.
    const char *bad[] = {
        R"({"key": 1, "name": "n", "value": 1, "currency": "tl"})",
        R"({"key": "labor", "name": null, "value": 1, "currency": "tl"})",
        R"({"key": "labor", "name": "n", "value": "1", "currency": "tl"})",
        R"({"key": "labor", "name": "n", "value": 1, "currency": "TL"})",
        R"({"key": "labor", "name": "n", "value": 1})",
    };
    for (const char *text : bad)
        EXPECT_THROW(BomPriceParameter::fromJson(json(text)), PricingRuleFormatException) << text;
}

TEST(BomPriceParameterTest, ReadsAndMigratesPerThicknessPrices)
{
    // No currency map is given, so migration gives slot 1.5 the base currency usd. With that slot
    // alone filled, 3.0 also prices at 4.1, and migrating a second time changes nothing.
    const BomPriceParameter single = BomPriceParameter::fromJson(json(
        R"({"key": "steel_stainless", "name": "n", "value": 3.3, "currency": "usd", "valuesByThicknessMm": {"1.5": 4.1}})"));
    EXPECT_EQ(single.valuesByThicknessMm(), (BomPriceParameter::ValuesByThickness{{1.5, 4.1}}));
    EXPECT_EQ(single.currenciesByThicknessMm(), (BomPriceParameter::CurrenciesByThickness{{1.5, PriceCurrency::usd}}));
    EXPECT_EQ(single.priceForThicknessMm(3.0), 4.1);
    EXPECT_EQ(single.withThicknessPricesMigrated(), single);

    const BomPriceParameter odd = BomPriceParameter::fromJson(json(R"({"key": "steel_galvanized", "name": "n", "value": 1,
        "currency": "eur",
        "valuesByThicknessMm": {"1.0004": 2, "2.2": 3, "x": 4, "2.5": "5"},
        "currenciesByThicknessMm": {"1.0004": "tl", "2.2": "yen", "3.0": null}})"));
    // The key 1.0004 is rounded to 1.0. The entry "x" goes because its key is no number, and 2.5
    // goes because its price is text.
    EXPECT_EQ(odd.valuesByThicknessMm(), (BomPriceParameter::ValuesByThickness{{1.0, 2}, {2.2, 3}}));
    // The unknown currency was skipped, so migration gave that slot the base currency.
    EXPECT_EQ(odd.currenciesByThicknessMm(),
              (BomPriceParameter::CurrenciesByThickness{{1.0, PriceCurrency::tl}, {2.2, PriceCurrency::eur}}));
    // The last two arguments are the usd and eur rates. The 1.0 slot is in tl, so its price 2 is
    // returned without conversion.
    EXPECT_EQ(odd.toTlForThickness(1.0, 40, 50), 2.0);
    // 2.3 is nearest to slot 2.2, which costs 3 in eur: 3 × 50 = 150.
    EXPECT_EQ(odd.toTlForThickness(2.3, 40, 50), 150.0);

    // Other keys keep their maps as stored and never price by thickness.
    const BomPriceParameter labor = BomPriceParameter::fromJson(json(
        R"({"key": "labor", "name": "n", "value": 500, "currency": "tl", "valuesByThicknessMm": {"1.5": 9}})"));
    EXPECT_EQ(labor.valuesByThicknessMm().size(), 1u);
    EXPECT_TRUE(labor.currenciesByThicknessMm().empty());
    // labor is not priced by thickness, so the result is the base value 500 and not the stored 9.
    EXPECT_EQ(labor.priceForThicknessMm(1.5), 500);
}

TEST(BomPriceParameterTest, PricesAtTheNearestSlot)
{
    // The slots get the prices 10 to 16 in slot order, so each expected price tells which slot was
    // chosen.
    BomPriceParameter::ValuesByThickness values;
    double price = 10;
    for (double slot : standardSheetThicknessSlotsMm())
        values[slot] = price++;
    const BomPriceParameter steel(QStringLiteral("steel_stainless"), QStringLiteral("n"), 1, PriceCurrency::usd, values, {});
    struct Case {
        double thickness;
        double expected;
    };
    // Thicknesses outside the slots go to the nearest end: 0 takes the first price, 10, and 9
    // takes the last, 16.
    const Case cases[] = {
        {0, 10},    // a layer that does not exist prices at 0.8
        {1.7, 13},  // nearest is 1.5
        {1.76, 14}, // rounded to 1.8 first, nearest is then 2.0
        {1.0004, 11},
        {9, 16},
    };
    for (const Case &c : cases)
        EXPECT_EQ(steel.priceForThicknessMm(c.thickness), c.expected) << c.thickness;
    // The currency map is empty, so the slot price 10 uses the base currency usd: 10 × 40 = 400.
    EXPECT_EQ(steel.toTlForThickness(0.8, 40, 50), 400.0);
}

TEST(PriceCurrencyTest, DisplayCodes)
{
    // Display codes are trimmed and matched in any case, and empty or unknown text becomes tl.
    // This is looser than the stored currency field, where "TL" is refused.
    EXPECT_EQ(priceCurrencyFromDisplayCode(QStringLiteral(" usd ")), PriceCurrency::usd);
    EXPECT_EQ(priceCurrencyFromDisplayCode(QStringLiteral("Eur")), PriceCurrency::eur);
    EXPECT_EQ(priceCurrencyFromDisplayCode(QStringLiteral("TL")), PriceCurrency::tl);
    EXPECT_EQ(priceCurrencyFromDisplayCode(QString()), PriceCurrency::tl);
    EXPECT_EQ(priceCurrencyFromDisplayCode(QStringLiteral("GBP")), PriceCurrency::tl);
}

} // namespace

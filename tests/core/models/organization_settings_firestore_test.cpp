/*
 * Checks the path of organization settings from a Firestore map to an OrganizationSettings value,
 * back to a map, and into the settings store. Reading never rejects a whole document for one bad
 * field: numbers are rounded or clamped, and unusable fields fall back to defaults. Applying to
 * the store adds a second filter, where a number that cannot be used leaves the value the store
 * already holds. The later tests therefore apply a good document first and a changed one after it.
 */
#include "core/models/organization_settings_firestore.h"
#include "core/utils/firestore_json.h"
#include "tests/core/support/settings_store_fixture.h"

#include <QJsonDocument>

#include <cmath>
#include <limits>

using namespace core;

namespace {

using Keys = OrganizationSettingsFirestore;

// Turns a JSON literal into the map fromFirestore expects. Text that does not parse, or whose top
// level is not an object, gives an empty map, so a typo in a literal would read as a document with
// every field absent.
cloud::MapValue document(const char *json)
{
    cloud::MapValue map;
    const QJsonObject object = QJsonDocument::fromJson(QByteArray(json)).object();
    for (auto it = object.begin(); it != object.end(); ++it)
        map.emplace(it.key(), cloud::Value::fromVariant(it.value().toVariant()));
    return map;
}

TEST(OrganizationSettingsFirestoreTest, DefaultsWriteSixteenFields)
{
    const cloud::MapValue map = Keys::toFirestore(OrganizationSettings::defaults());
    EXPECT_EQ(map.size(), 16u);
    EXPECT_EQ(map.at(QStringLiteral("settingsRevision")), cloud::Value(0));
    const cloud::ArrayValue &labels = map.at(QStringLiteral("paymentTypes")).toArray();
    // An assertion, not an expectation, because the next line indexes into the array.
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[1].toString(), QStringLiteral("30 GÜN VADELİ ÇEK"));
    EXPECT_EQ(map.at(QStringLiteral("priceParams")).toArray().size(), 23u);
    EXPECT_TRUE(map.at(QStringLiteral("thicknessRules")).isMap());
}

TEST(OrganizationSettingsFirestoreTest, ReadsBackWhatItWrote)
{
    // Starts from the defaults and changes fields of several kinds: a plain number, a negative
    // adjustment, lists, tiers and a single price parameter.
    OrganizationSettings::Fields fields = OrganizationSettings::defaults().fields();
    fields.kdvRate = 18;
    fields.paymentTypes = {PaymentTypeConfig(QStringLiteral("Havale"), -3)};
    fields.productionStages = {QStringLiteral("Kesim")};
    fields.volumePricingTiers = {VolumePricingTier(QStringLiteral("a"), 0, 30, 10),
                                 VolumePricingTier(QStringLiteral("b"), 20, 20, 5)};
    fields.priceParams = BomUnitPriceParameters::fromList({defaultBomPriceParameter(QStringLiteral("labor")).copyWith(650.0)});
    fields.settingsRevision = 9;
    const OrganizationSettings written(fields);
    const OrganizationSettings read = Keys::fromFirestore(Keys::toFirestore(written));
    // Compares the written forms, so a difference in any written field fails the test, nested
    // lists included.
    EXPECT_EQ(Keys::toFirestore(read), Keys::toFirestore(written));
}

TEST(OrganizationSettingsFirestoreTest, UnusableFieldsFallBack)
{
    const OrganizationSettings read = Keys::fromFirestore(document(R"({"usdRate": 41.2371, "maxDiscountRate": 140,
        "kdvRate": "18", "settingsRevision": 7.9, "productionStages": "Kesim", "priceParams": [{"key": "labor"}, 3]})"));
    // 41.2371 is rounded to two decimals, and 140 is clamped to 100. The text "18" is not parsed
    // as a number, so kdvRate takes its default of 20, as the absent eurRate takes 53. The
    // revision 7.9 loses its fraction instead of rounding up to 8.
    EXPECT_EQ(read.usdRate(), 41.24);
    EXPECT_EQ(read.maxDiscountRate(), 100);
    EXPECT_EQ(read.kdvRate(), 20);
    EXPECT_EQ(read.eurRate(), 53);
    EXPECT_EQ(read.settingsRevision(), 7);
    EXPECT_EQ(read.productionStages(), OrganizationSettings::defaultProductionStages());
    EXPECT_EQ(read.paymentTypes(), PaymentTypeConfig::defaults());
    EXPECT_EQ(read.priceParams(), BomUnitPriceParameters());
    EXPECT_EQ(read.thicknessRules(), ThicknessRules::defaults());
    ASSERT_EQ(read.volumePricingTiers().size(), 1u);
    EXPECT_EQ(read.volumePricingTiers()[0].marginPercent(), 25);
}

TEST(OrganizationSettingsFirestoreTest, PaymentTypesFromMapsOrLabels)
{
    // Renders each type as label@percent, so one list comparison covers labels, adjustments and
    // order.
    const auto labelsOf = [](const char *json) {
        QStringList labels;
        const OrganizationSettings settings = Keys::fromFirestore(document(json));
        for (const PaymentTypeConfig &type : settings.paymentTypes())
            labels.append(type.label() + u'@' + QString::number(type.adjustmentPercent()));
        return labels;
    };
    EXPECT_EQ(labelsOf(R"({"paymentTypes": ["A", "B"]})"), (QStringList{"A@0", "B@0"}));
    // An empty paymentTypeConfigs does not hide the older labels; they are still used, with an
    // adjustment of 0.
    EXPECT_EQ(labelsOf(R"({"paymentTypes": ["A", "B"], "paymentTypeConfigs": []})"), (QStringList{"A@0", "B@0"}));
    // Once paymentTypeConfigs has entries it replaces paymentTypes altogether, so "A" is gone. A
    // bare string among the maps is taken as a label with adjustment 0.
    EXPECT_EQ(labelsOf(R"({"paymentTypes": ["A"], "paymentTypeConfigs": ["x", {"label": "C", "adjustmentPercent": 4}]})"),
              (QStringList{"x@0", "C@4"}));
    // An empty list stays empty, unlike an absent one, which gives the default payment types.
    EXPECT_TRUE(labelsOf(R"({"paymentTypes": []})").isEmpty());
}

TEST(OrganizationSettingsFirestoreTest, TiersAllOrNothing)
{
    // Tier b has no marginPercent, so the valid tier a is dropped with it and the single default
    // tier (margin 25, discount 20) is used. Keeping only a would price large volumes by a list
    // nobody entered.
    const OrganizationSettings oneBad = Keys::fromFirestore(document(R"({"volumePricingTiers": [
        {"id": "a", "minVolumeM3": 0, "marginPercent": 30, "maxDiscountPercent": 10},
        {"id": "b", "minVolumeM3": 10, "maxDiscountPercent": 10}]})"));
    ASSERT_EQ(oneBad.volumePricingTiers().size(), 1u);
    EXPECT_EQ(oneBad.volumePricingTiers()[0].marginPercent(), 25);
    EXPECT_EQ(oneBad.volumePricingTiers()[0].maxDiscountPercent(), 20);

    // Tiers are ordered by minimum volume, so the second one listed comes first. The tier listed
    // first keeps the id "a" and the other gets a new one, which keeps the ids distinct.
    const OrganizationSettings sameIds = Keys::fromFirestore(document(R"({"volumePricingTiers": [
        {"id": "a", "minVolumeM3": 10, "marginPercent": 20, "maxDiscountPercent": 5},
        {"id": "a", "minVolumeM3": 0, "marginPercent": 30, "maxDiscountPercent": 10}]})"));
    ASSERT_EQ(sameIds.volumePricingTiers().size(), 2u);
    EXPECT_EQ(sameIds.volumePricingTiers()[0].minVolumeM3(), 0);
    EXPECT_NE(sameIds.volumePricingTiers()[0].id(), QStringLiteral("a"));
    EXPECT_EQ(sameIds.volumePricingTiers()[1].id(), QStringLiteral("a"));

    // The older text form is still read, upper bounds included.
    const OrganizationSettings text = Keys::fromFirestore(document(R"({"volumePricingTiers":
        "[{\"id\": \"x\", \"maxVolumeM3\": 10, \"marginPercent\": 30, \"maxDiscountPercent\": 5}, {\"id\": \"y\", \"marginPercent\": 20, \"maxDiscountPercent\": 2}]"})"));
    ASSERT_EQ(text.volumePricingTiers().size(), 2u);
    // Tier y names no minimum; it starts at 10, where x ends.
    EXPECT_EQ(text.volumePricingTiers()[1].minVolumeM3(), 10);
    EXPECT_EQ(text.volumePricingTiers()[1].marginPercent(), 20);
}

class OrganizationSettingsApplyTest : public SettingsStoreFixture {};

TEST_F(OrganizationSettingsApplyTest, ReadValuesMatchTheStoreTheyWereAppliedTo)
{
    // Both numbers are adjusted on the way in: 53.456 becomes 53.46 and -4 becomes 0. The store
    // must match the adjusted values, not the raw ones.
    const OrganizationSettings read = Keys::fromFirestore(document(R"({"eurRate": 53.456, "maxDiscountRate": -4})"));
    settings().applyOrganizationSettings(read);
    EXPECT_EQ(settings().eurRate(), 53.46);
    EXPECT_EQ(settings().maxDiscountRate(), 0);
    EXPECT_TRUE(settings().holdsOrganizationSettings(read));
    // The revision is left out of the comparison, so a document that differs only in its revision
    // still matches.
    EXPECT_TRUE(settings().holdsOrganizationSettings(read.withRevision(40)));

    // 53.461 would round to 53.46, yet it counts as different: the store's value is compared
    // without rounding it first.
    settings().bindableEurRate().setValue(53.461);
    EXPECT_FALSE(settings().holdsOrganizationSettings(read));
    // Puts the rate back, so that the order of the stages is the only difference left for the last
    // check.
    settings().bindableEurRate().setValue(53.46);
    QStringList reordered = settings().productionStages();
    std::swap(reordered[0], reordered[1]);
    settings().bindableProductionStages().setValue(reordered);
    EXPECT_FALSE(settings().holdsOrganizationSettings(read));
}

TEST_F(OrganizationSettingsApplyTest, NumbersNoPriceCanBeMadeWithKeepTheLastGoodValue)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Builds the stored form of the labor parameter with a given price, so that bad numbers can be
    // placed inside the nested list too.
    const auto laborAt = [](double value) {
        return FirestoreJson::toValue(defaultBomPriceParameter(QStringLiteral("labor")).copyWith(value).toJson());
    };
    // kdvRate is 18 here and its default is 20, so keeping the last good value cannot be mistaken
    // for falling back to the default.
    const cloud::MapValue good{{QStringLiteral("usdRate"), 40.5}, {QStringLiteral("eurRate"), 44.5},
                               {QStringLiteral("fullModuleWidth"), 1000.0}, {QStringLiteral("fullModuleLength"), 1010.0},
                               {QStringLiteral("halfModuleWidth"), 500.0}, {QStringLiteral("halfModuleLength"), 1020.0},
                               {QStringLiteral("kdvRate"), 18.0}, {QStringLiteral("maxDiscountRate"), 15.0},
                               {QStringLiteral("defaultProfitability"), 30.0},
                               {QStringLiteral("priceParams"), cloud::Value(cloud::ArrayValue{laborAt(650)})}};
    struct Case {
        const char *field;
        double value;
        bool refused;
    };
    // Zero is refused for exchange rates and module sizes but accepted for kdvRate and labor.
    // Those rows guard against a filter that refuses every zero.
    const Case cases[] = {
        {"usdRate", nan, true}, {"usdRate", inf, true}, {"usdRate", 0, true}, {"usdRate", -46, true},
        {"usdRate", 0.001, true}, // nothing left after rounding to two decimals
        {"eurRate", nan, true}, {"eurRate", -1, true},
        {"fullModuleWidth", 0, true}, {"fullModuleLength", -1080, true}, {"halfModuleWidth", nan, true},
        {"halfModuleLength", inf, true},
        {"kdvRate", nan, true}, {"kdvRate", -1, true}, {"kdvRate", 0, false},
        {"maxDiscountRate", nan, true}, {"defaultProfitability", nan, true},
        {"labor", nan, true}, {"labor", -1, true}, {"labor", inf, true}, {"labor", 0, false},
        {"usdRate", 41, false},
    };
    for (const Case &c : cases) {
        // Every case starts from the same good state, so a value accepted in one round does not
        // become the last good value of the next.
        settings().applyOrganizationSettings(Keys::fromFirestore(good));
        const cloud::MapValue lastGood = Keys::toFirestore(settings().organizationSettings());
        cloud::MapValue next = good;
        // A good value beside the bad one still arrives.
        next[QStringLiteral("eurRate")] = 45.0;
        // Labor is no field of its own but an entry in priceParams. The case's value is written
        // after the 45 above, so in the eurRate cases it replaces that 45.
        if (QLatin1String(c.field) == QLatin1String("labor"))
            next[QStringLiteral("priceParams")] = cloud::Value(cloud::ArrayValue{laborAt(c.value)});
        else
            next[QString::fromLatin1(c.field)] = c.value;
        settings().applyOrganizationSettings(Keys::fromFirestore(next));

        // Both snapshots are taken from the store and written the same way, so any rounding
        // affects both sides alike.
        const cloud::MapValue now = Keys::toFirestore(settings().organizationSettings());
        const QString key = QLatin1String(c.field) == QLatin1String("labor") ? QStringLiteral("priceParams") : QString::fromLatin1(c.field);
        const std::string label = std::string(c.field) + " = " + std::to_string(c.value);
        if (c.refused) {
            EXPECT_EQ(now.at(key), lastGood.at(key)) << label;
        } else {
            // An accepted value must really have arrived: 41 replaces 40.5, and 0 replaces 18 for
            // kdvRate.
            EXPECT_NE(now.at(key), lastGood.at(key)) << label;
        }
        // Skipped for the eurRate cases, where the bad value took the place of the 45.
        if (key != QLatin1String("eurRate")) {
            EXPECT_EQ(settings().eurRate(), 45) << label;
        }
        // Holds after every round, whether the value was refused or accepted: the dollar rate
        // stays finite and above zero.
        EXPECT_TRUE(std::isfinite(settings().usdRate()) && settings().usdRate() > 0) << label;
    }
}

} // namespace

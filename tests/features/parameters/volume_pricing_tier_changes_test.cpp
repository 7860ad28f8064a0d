/*
 * Checks that adding, replacing and removing volume pricing tiers through the controller updates
 * the stored list and the controller's own list together, or leaves both alone. Each test seeds
 * the store, then creates a controller and applies one change at a time. A change can be written,
 * refused by validation with an error key and no result, refused by the store with a failed
 * result, or have nothing to do and carry neither. The tier with the highest minimum also sets the
 * default profitability and maximum discount rate.
 */
#include "core/models/volume_pricing_tier.h"
#include "features/parameters/controllers/parameters_controller.h"
#include "tests/core/support/settings_store_fixture.h"

using namespace features;
using namespace features::parameters;

namespace {

using Change = ParametersController::VolumePricingTiersChange;

struct Expected {
    const char *id;
    double min;
    double margin;
    double discount;
};

// The size is asserted first because the loop indexes both lists by the expected rows. A failed
// assertion returns from this helper only, so the calling test still goes on. A row with a null id
// leaves that tier's id unchecked.
void expectTiers(const QList<VolumePricingTier> &tiers, const std::vector<Expected> &expected)
{
    ASSERT_EQ(tiers.size(), qsizetype(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        if (expected[i].id) {
            EXPECT_EQ(tiers[i].id(), QString::fromLatin1(expected[i].id));
        }
        EXPECT_EQ(tiers[i].minVolumeM3(), expected[i].min);
        EXPECT_EQ(tiers[i].marginPercent(), expected[i].margin);
        EXPECT_EQ(tiers[i].maxDiscountPercent(), expected[i].discount);
    }
}

class VolumePricingTierChangesTest : public SettingsStoreFixture {
protected:
    void SetUp() override
    {
        SettingsStoreFixture::SetUp();
        // The margin of 22 on the tier at 10 is the default profitability that the refused-write
        // test expects to survive.
        resultOf(settings().setVolumePricingTiers({VolumePricingTier(QStringLiteral("base"), 0, 25, 20),
                                                   VolumePricingTier(QStringLiteral("t10"), 10, 22, 15)}));
    }

    // The result is tested for presence before failed() is read, since validation refusals and
    // changes with nothing to do come back without one.
    static bool wrote(const Change &change) { return change.result && !change.result->failed() && !change.errorKey; }
};

TEST_F(VolumePricingTierChangesTest, EachChangeIsWrittenWholeAndTheHighestTierSetsTheDefaults)
{
    ParametersController controller;

    Change change = resultOf(controller.insertBoundedVolumePricingTier(VolumePricingTier(QStringLiteral("t40"), 40, 18, 10)));
    ASSERT_TRUE(wrote(change));
    expectTiers(controller.tempVolumePricingTiers(), {{"base", 0, 25, 20}, {"t10", 10, 22, 15}, {"t40", 40, 18, 10}});
    EXPECT_EQ(settings().volumePricingTiers(), controller.tempVolumePricingTiers());
    EXPECT_EQ(settings().defaultProfitability(), 18);
    EXPECT_EQ(settings().maxDiscountRate(), 10);

    // Moving the 10 m³ tier past its neighbour re-sorts the list; the tier keeps its id.
    change = resultOf(controller.replaceVolumePricingTierById(QStringLiteral("t10"), VolumePricingTier(QString(), 50, 30, 5)));
    ASSERT_TRUE(wrote(change));
    expectTiers(controller.tempVolumePricingTiers(), {{"base", 0, 25, 20}, {"t40", 40, 18, 10}, {"t10", 50, 30, 5}});
    // With its minimum raised from 10 to 50, t10 overtakes t40, so the defaults move from 18 and
    // 10 to 30 and 5.
    EXPECT_EQ(settings().defaultProfitability(), 30);
    EXPECT_EQ(settings().maxDiscountRate(), 5);

    // The base tier keeps its minimum of 0 whatever the editor sends.
    change = resultOf(controller.replaceVolumePricingTierById(QStringLiteral("base"), VolumePricingTier(QString(), 7, 26, 21)));
    ASSERT_TRUE(wrote(change));
    expectTiers(controller.tempVolumePricingTiers(), {{"base", 0, 26, 21}, {"t40", 40, 18, 10}, {"t10", 50, 30, 5}});

    change = resultOf(controller.removeVolumePricingTierById(QStringLiteral("t40")));
    ASSERT_TRUE(wrote(change));
    expectTiers(settings().volumePricingTiers(), {{"base", 0, 26, 21}, {"t10", 50, 30, 5}});

    // Nothing to do: an unknown id, and a second base tier.
    const QList<VolumePricingTier> before = controller.tempVolumePricingTiers();
    for (const Change &none :
         {resultOf(controller.removeVolumePricingTierById(QStringLiteral("nope"))),
          resultOf(controller.replaceVolumePricingTierById(QStringLiteral("nope"), VolumePricingTier(QString(), 3, 1, 1))),
          resultOf(controller.insertBoundedVolumePricingTier(VolumePricingTier(QString(), 0, 1, 1)))}) {
        EXPECT_FALSE(none.errorKey);
        EXPECT_FALSE(none.result);
    }
    EXPECT_EQ(controller.tempVolumePricingTiers(), before);
}

TEST_F(VolumePricingTierChangesTest, AListTheValidatorRefusesIsNotWrittenAndNotKept)
{
    QList<VolumePricingTier> nine;
    // Minimums run 0, 5 and so on up to 40, so the later inserts at 100 and 200 clash with no tier
    // and only the count can refuse them.
    for (int i = 0; i < 9; ++i)
        nine.append(VolumePricingTier(QStringLiteral("t%1").arg(i), i * 5.0, 20, 10));
    resultOf(settings().setVolumePricingTiers(nine));
    ParametersController controller;

    ASSERT_TRUE(wrote(resultOf(controller.insertBoundedVolumePricingTier(VolumePricingTier(QString(), 100, 20, 10)))))
        << "the tenth tier is allowed";
    const QList<VolumePricingTier> ten = settings().volumePricingTiers();
    ASSERT_EQ(ten.size(), 10);

    const Change eleventh = resultOf(controller.insertBoundedVolumePricingTier(VolumePricingTier(QString(), 200, 20, 10)));
    EXPECT_EQ(eleventh.errorKey, QStringLiteral("volume_pricing_tiers_max_exceeded"));
    EXPECT_FALSE(eleventh.result);
    EXPECT_EQ(controller.tempVolumePricingTiers(), ten);
    EXPECT_EQ(settings().volumePricingTiers(), ten);

    // t3 already sits at 15 (3 × 5) and a replacement adds no tier, so the margin of 120 is the
    // one thing left to refuse.
    const Change badPercent =
        resultOf(controller.replaceVolumePricingTierById(QStringLiteral("t3"), VolumePricingTier(QString(), 15, 120, 10)));
    EXPECT_EQ(badPercent.errorKey, QStringLiteral("please_enter_ratio_between_0_100"));
    EXPECT_EQ(controller.tempVolumePricingTiers(), ten);
}

TEST_F(VolumePricingTierChangesTest, ARefusedWriteLeavesTheListAndTheStoreAsTheyWere)
{
    useBackEnd();
    signIn(QStringLiteral("c1"));
    struct SignedOut : cloud::IdentitySource {
        std::optional<cloud::CallerIdentity> currentCaller() const override { return std::nullopt; }
    };
    // Reopened with an identity source that names no caller, so the tier passes validation and the
    // write is then denied by the store.
    deviceDb_ = cloud::DocumentStore::open(storeDir_.filePath(QStringLiteral("store.db")), std::make_shared<SignedOut>());
    const QList<VolumePricingTier> stored = settings().volumePricingTiers();
    ParametersController controller;

    const Change change = resultOf(controller.insertBoundedVolumePricingTier(VolumePricingTier(QString(), 40, 18, 10)));
    // Unlike a validation refusal, this one carries a result, which must be present before the
    // lines below dereference it.
    ASSERT_TRUE(change.result);
    EXPECT_TRUE(change.result->failed());
    EXPECT_EQ(change.result->errorCode(), QStringLiteral("permission-denied"));
    EXPECT_EQ(controller.tempVolumePricingTiers(), stored);
    EXPECT_EQ(settings().volumePricingTiers(), stored);
    // Still t10's margin; 18 would mean the refused tier had reached the defaults.
    EXPECT_EQ(settings().defaultProfitability(), 22);
}

} // namespace

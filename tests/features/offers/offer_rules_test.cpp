/*
 * Checks the offer and order rules on in-memory offers and users: tank sizes, material labels, the
 * creator's name, and who may see, edit or delete what. The tests start from plainOffer() and
 * user(), change only the fields a rule looks at, and compare the result directly or through a
 * table of cases. Two pieces of process-wide state are touched, the module sizes in AppSettings
 * and the current label language, and the tests that change them put them back by hand before they
 * end.
 */
#include "core/localization/label_translation.h"
#include "core/stores/app_settings.h"
#include "features/offers/utils/offer_delete_policy.h"
#include "features/offers/domain/offer_edit_policy.h"
#include "features/offers/domain/offer_material_type.h"
#include "features/offers/utils/offer_prepared_by.h"
#include "features/offers/domain/offer_visibility.h"
#include "tests/features/offers/offer_fixtures.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

using namespace offerfixtures;

namespace {

// An offer with 2 full and 1 half modules along A, one module along B, 2 and a half high.
Offer sizedOffer()
{
    Offer offer = plainOffer();
    offer.aFull = 2;
    offer.aHalf = 1;
    offer.bFull = 1;
    offer.bHalf = 0;
    offer.hFull = 2;
    offer.hHalf = 1;
    return offer;
}

} // namespace

// With modules of 1080 mm and halves of 540 mm, length is 2 × 1.08 + 0.54 = 2.70 m and width is 1
// × 1.08 m. These literals hold only while the shared settings have those values when the test
// starts.
TEST(OfferDimensionsTest, SizesFollowTheModuleCountsAndTheCurrentSettings)
{
    const Offer offer = sizedOffer();
    EXPECT_DOUBLE_EQ(offer.lengthM(), 2.70);
    EXPECT_DOUBLE_EQ(offer.widthM(), 1.08);
    EXPECT_DOUBLE_EQ(offer.heightM(), 2.70);
    // The language argument picks the decimal separator only: a point for English, a comma for
    // Turkish and German. Metres keep two decimals, while module counts drop a trailing zero, so
    // one module reads "1".
    EXPECT_EQ(offer.formatTankSizeM("en"), QString::fromUtf8("2.70 × 1.08 × 2.70 m"));
    EXPECT_EQ(offer.formatTankSizeM("tr"), QString::fromUtf8("2,70 × 1,08 × 2,70 m"));
    EXPECT_EQ(offer.formatModuleConfiguration("en"), QString::fromUtf8("2.5 × 1 × 2.5"));
    EXPECT_EQ(offer.formatModuleConfiguration("de"), QString::fromUtf8("2,5 × 1 × 2,5"));
    // The half count acts as a yes or no here: 3 full and 2 half modules read "3.5", not 4. With
    // no halves the fraction is left out.
    EXPECT_EQ(Offer::formatAxisModules(3, 2, "en"), "3.5");
    EXPECT_EQ(Offer::formatAxisModules(2, 0, "en"), "2");

    // The sizes are read when asked, not when the offer was made; the height's half module is a
    // half-width panel.
    auto &settings = core::AppSettings::instance();
    settings.bindableHalfModuleWidth().setValue(600);
    settings.bindableFullModuleLength().setValue(1000);
    // Length takes full modules by their width, still 1080, so 2 × 1.08 + 0.60 = 2.76. Height
    // takes them by their length, now 1000, so 2 × 1.00 + 0.60 = 2.60. Changing both settings at
    // once shows which one each axis reads.
    EXPECT_DOUBLE_EQ(offer.lengthM(), 2.76);
    EXPECT_DOUBLE_EQ(offer.heightM(), 2.60);
    // The settings object is shared by the whole process, so later tests would compute other sizes
    // without this. The checks above are EXPECT, not ASSERT, so a failed one still reaches these
    // lines.
    settings.bindableHalfModuleWidth().setValue(540);
    settings.bindableFullModuleLength().setValue(1080);

    // Tank parameters carry module counts, not metres: 2 full and 1 half become 2.5.
    const auto tank = offer.toTankParameters();
    EXPECT_EQ(tank.a(), 2.5);
    EXPECT_EQ(tank.h(), 2.5);
    EXPECT_FALSE(tank.isStainless);
}

TEST(OfferDimensionsTest, LegacyOffersUseTheirStoredSize)
{
    Offer legacy = plainOffer();
    legacy.hasModuleConfiguration = false;
    // Zero counts make sure the sizes below can come only from the stored fields.
    legacy.aFull = legacy.bFull = legacy.hFull = 0;
    legacy.length = 3.2;
    legacy.width = 2.1;
    EXPECT_EQ(legacy.lengthM(), 3.2);
    EXPECT_EQ(legacy.heightM(), 0.0);
    // A height of zero means the size is incomplete, so there is no text at all rather than one
    // ending in 0.00. Setting the height below is enough to get it.
    EXPECT_FALSE(legacy.formatTankSizeM("en").has_value());
    legacy.height = 2;
    EXPECT_EQ(legacy.formatTankSizeM("en"), QString::fromUtf8("3.20 × 2.10 × 2.00 m"));
}

TEST(OfferMaterialTest, StainlessIsTheFlagOrAStainlessMaterialName)
{
    // The flag wins over the name, as the "Galvaniz" row shows. Without it the name decides, and
    // the lower-case Turkish and AISI rows pin down that those spellings do not count, so a fully
    // case-insensitive match would break this table.
    const struct {
        bool flag;
        const char *material;
        bool stainless;
    } cases[] = {
        {true, "Galvaniz", true},
        {false, "Paslanmaz Sac (AISI 304)", true},
        {false, "AISI 304", true},
        {false, "paslanmaz sac", false},
        {false, "aisi 304", false},
        {false, "EDELSTAHL", true},
        {false, "Stainless steel", true},
        {false, "Rostfrei", true},
        {false, "Galvaniz Sac", false},
        {false, "", false},
    };
    // The list label is expected in English, so the language is fixed for the loop and the earlier
    // one restored afterwards for other tests.
    const QString previous = core::LabelTranslation::currentLanguage();
    core::LabelTranslation::setCurrentLanguage("en");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.material);
        EXPECT_EQ(isStainlessMaterial(c.flag, QString::fromUtf8(c.material)), c.stainless);
        Offer offer = plainOffer();
        offer.isStainless = c.flag;
        offer.material = QString::fromUtf8(c.material);
        EXPECT_EQ(isStainlessOffer(offer), c.stainless);
        EXPECT_EQ(offerListMaterialLabel(offer), c.stainless ? "Stainless" : "Galvanized");
    }
    core::LabelTranslation::setCurrentLanguage(previous);
}

TEST(OfferPreparedByTest, NamesTheCreatorOrADash)
{
    // The padded name must come out trimmed, and the blank one must count as no name.
    const QList<auth::AppUser> users = {user("u1").withName("  Ayşe Kaya  "), user("u2").withName("   ")};
    Offer offer = plainOffer();
    EXPECT_EQ(resolveOfferPreparedByName(offer, users), "-");
    offer.createdByUserId = QString();
    EXPECT_EQ(resolveOfferPreparedByName(offer, users), "-");
    // The id is trimmed before the lookup, so " u1 " still finds u1. An id that matches no user
    // gives a dash, not the raw id.
    offer.createdByUserId = " u1 ";
    EXPECT_EQ(resolveOfferPreparedByName(offer, users), QString::fromUtf8("Ayşe Kaya"));
    offer.createdByUserId = "u2";
    EXPECT_EQ(resolveOfferPreparedByName(offer, users), "-");
    offer.createdByUserId = "gone";
    EXPECT_EQ(resolveOfferPreparedByName(offer, users), "-");
}

TEST(OrderVisibilityTest, FlagsDecideWhoSeesEverythingAndWhoCreatesOrders)
{
    // Each row after the first sets a single flag, so a result can be traced to that flag alone.
    // Seeing and creating are separate rights: approving orders or entering stages opens all
    // orders without allowing new ones, while createOrders allows new ones without opening the
    // rest.
    const struct {
        const char *name;
        auth::AppUser user;
        bool viewAll;
        bool create;
    } cases[] = {
        {"nothing", user("a"), false, false},
        {"root", user("a").withIsRoot(true), true, true},
        {"manager", user("a").withIsManager(true), true, true},
        {"viewAllRecords", user("a").withViewAllRecords(true), true, false},
        {"approveOrders", user("a").withApproveOrders(true), true, false},
        {"enterProductionStages", user("a").withEnterProductionStages(true), true, false},
        {"enterAssemblyAndDelivery", user("a").withEnterAssemblyAndDelivery(true), true, false},
        {"createQuotes", user("a").withCreateQuotes(true), false, false},
        {"createOrders", user("a").withCreateOrders(true), false, true},
        {"viewFinancialRecords", user("a").withViewFinancialRecords(true), false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OrderVisibility::canViewAllOrders(c.user), c.viewAll);
        EXPECT_EQ(OrderVisibility::canCreateOrder(c.user), c.create);
    }
}

TEST(OfferVisibilityTest, RegularViewersSeeTheirOwnAndGrantedOffersOnly)
{
    Offer mine = plainOffer("1A");
    mine.createdByUserId = "me";
    Offer granted = plainOffer("2B");
    granted.createdByUserId = "other";
    granted.visibleToUserIds = {"x", "me"};
    Offer foreign = plainOffer("3C");
    foreign.createdByUserId = "other";
    // Copied after the creator is set, so the viewer owns the revision too and only isRevision can
    // keep it out of the list below.
    Offer revision = mine;
    revision.id = revision.offerNumber = "1A-R2";
    revision.isRevision = true;

    const auth::AppUser me = user("me").withCreateQuotes(true);
    EXPECT_TRUE(OfferVisibility::canViewOffer(mine, me));
    EXPECT_TRUE(OfferVisibility::canViewOffer(granted, me));
    EXPECT_FALSE(OfferVisibility::canViewOffer(foreign, me));
    EXPECT_FALSE(OfferVisibility::canViewOffer(mine, std::nullopt));
    EXPECT_TRUE(OfferVisibility::canViewOffer(foreign, user("boss").withViewAllRecords(true)));

    // No revision offers, newest number first.
    const QList<Offer> list = OfferVisibility::filterForViewer({mine, revision, foreign, granted}, me);
    // ASSERT stops the test here if the size is wrong, before the list is indexed.
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].id, "2B");
    EXPECT_EQ(list[1].id, "1A");
    // A manager sees the foreign offer as well, but the revision is still dropped: 4 offers in, 3
    // out.
    EXPECT_EQ(OfferVisibility::filterForViewer({mine, revision, foreign, granted}, user("m").withIsManager(true)).size(), 3);
}

TEST(OfferPolicyTest, PricingEditsFollowRoleOfferKindAndLinkedOrders)
{
    Offer ordinary = plainOffer();
    ordinary.createdByUserId = "quoter";
    Offer revision = ordinary;
    revision.isRevision = true;
    revision.parentOfferId = ordinary.id;
    Offer legacy = ordinary;
    legacy.hasModuleConfiguration = false;

    const auth::AppUser manager = user("m").withIsManager(true);
    const auth::AppUser root = user("r").withIsRoot(true);
    const auth::AppUser quoter = user("quoter").withCreateQuotes(true);
    const auth::AppUser otherQuoter = user("q2").withCreateQuotes(true);
    const auth::AppUser viewer = user("v").withViewAllRecords(true);

    const struct {
        const char *name;
        // A reference, so the offers above must outlive the table.
        const Offer &offer;
        std::optional<auth::AppUser> user;
        bool linkedOrder;
        bool allowed;
    } cases[] = {
        {"manager, revision offer", revision, manager, false, true},
        {"root, active order", ordinary, root, true, true},
        {"manager, legacy", legacy, manager, false, false},
        {"quoter, own offer", ordinary, quoter, false, true},
        {"quoter, revision offer", revision, quoter, false, false},
        {"quoter, active order", ordinary, quoter, true, false},
        {"quoter who cannot see it", ordinary, otherQuoter, false, false},
        {"viewer without createQuotes", ordinary, viewer, false, false},
        {"nobody", ordinary, std::nullopt, false, false},
    };
    // Root gets past an active order and a manager past a revision, but a legacy offer stops even
    // a manager. A quoter needs createQuotes, sight of the offer, an ordinary offer and no active
    // order; each refused quoter or viewer row breaks just one of these.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OfferEditPolicy::canEditOfferPricing(c.offer, c.user, c.linkedOrder), c.allowed);
    }
}

TEST(OfferPolicyTest, OnlyRootAndManagersDelete)
{
    Offer revision = plainOffer();
    revision.isRevision = true;
    const auth::AppUser manager = user("m").withIsManager(true);
    // Holds two other rights to show that neither adds up to deleting.
    const auth::AppUser quoter = user("q").withCreateQuotes(true).withApproveOrders(true);

    EXPECT_TRUE(OfferDeletePolicy::canDeleteRecords(user("r").withIsRoot(true)));
    EXPECT_FALSE(OfferDeletePolicy::canDeleteRecords(quoter));
    EXPECT_FALSE(OfferDeletePolicy::canDeleteRecords(std::nullopt));
    EXPECT_TRUE(OfferDeletePolicy::canDeleteOffer(false, manager));
    // A true first argument blocks the delete even for a manager, so the role alone is not enough.
    EXPECT_FALSE(OfferDeletePolicy::canDeleteOffer(true, manager));
    EXPECT_TRUE(OfferDeletePolicy::canDeleteRevisionOffer(revision, manager));
    // The revision check refuses an ordinary offer whatever the role, and the next line refuses a
    // real revision for lack of the role.
    EXPECT_FALSE(OfferDeletePolicy::canDeleteRevisionOffer(plainOffer(), manager));
    EXPECT_FALSE(OfferDeletePolicy::canDeleteRevisionOffer(revision, quoter));
}

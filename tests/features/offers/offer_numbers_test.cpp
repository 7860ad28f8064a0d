/*
 * Checks how offers get their numbers and how revisions and sorting build on them. A number is the
 * clock's millisecond in hexadecimal, a revision appends a suffix to its root's number, and the
 * sort reads the millisecond back out of the number. Between these lie the tests of the root
 * lookup, the revision factory, the write guard and the prices that include a revision's cost.
 * Several tests replace process-wide state, namely the clock, the local preferences or the VAT
 * setting, and put it back at the end so that later tests do not inherit it.
 */
#include "core/stores/app_settings.h"
#include "core/stores/local_preferences.h"
#include "features/offers/domain/offers_errors.h"
#include "features/offers/repositories/local_offer_repository.h"
#include "features/offers/utils/offer_discount_fulfillment_renumbering.h"
#include "features/offers/domain/offer_number_generator.h"
#include "features/offers/utils/offer_revision_factory.h"
#include "features/offers/domain/offer_sort.h"
#include "features/offers/services/revision_offer_root_lookup.h"
#include "features/offers/domain/revision_offer_number.h"
#include "features/offers/domain/revision_offer_pricing.h"
#include "features/offers/domain/revision_offer_write_guard.h"
#include "tests/core/support/manual_clock.h"
#include "tests/core/support/task_result.h"
#include "tests/features/offers/offer_fixtures.h"
#include "tests/support/test_support.h"

#include <QCoroTask>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace offerfixtures;

namespace {

// 1 January 2024 00:00 UTC.
constexpr qint64 kNewYear2024Ms = 1'704'067'200'000;

// Generates a number as if the clock showed the given millisecond. The manual clock begins at its
// own start time, kept in microseconds, so it is moved forward by the difference: the start
// divided by 1,000 is subtracted from the wanted time. The test clock is removed again before
// returning.
QString stampAt(qint64 millis)
{
    auto clock = std::make_shared<ManualClock>();
    clock->advance(std::chrono::milliseconds(millis - ManualClock::kStartMicroseconds / 1000));
    core::AppClock::setInstanceForTesting(clock);
    const QString number = OfferNumberGenerator::generate();
    core::AppClock::setInstanceForTesting(nullptr);
    return number;
}

// Gives a revision whose id and offer number are both the given text. A null root id stands for a
// revision that does not record its root.
Offer revisionOf(const QString &number, std::optional<QString> rootId)
{
    Offer offer = plainOffer(number);
    offer.isRevision = true;
    offer.rootOfferId = std::move(rootId);
    offer.parentOfferId = QStringLiteral("parent");
    return offer;
}

} // namespace

TEST(OfferNumberTest, NewNumbersAreTheClocksMillisecondInHexadecimal)
{
    // 1,704,067,200,000 in base 16 is 18CC251F400. The parser must undo this exactly, and it
    // accepts lower-case digits too.
    EXPECT_EQ(stampAt(kNewYear2024Ms), "18CC251F400");
    EXPECT_EQ(parseOfferNumberMillis("18CC251F400"), kNewYear2024Ms);
    EXPECT_EQ(parseOfferNumberMillis("18cc251f400"), kNewYear2024Ms);
    // A number made only of decimal digits is still read as hexadecimal, so this is 5,376 and not
    // 1,500.
    EXPECT_EQ(parseOfferNumberMillis("1500"), 0x1500);
    // The whole text has to be hexadecimal digits. A revision's number is refused rather than read
    // up to its suffix, and a 0x prefix is refused as well.
    for (const char *none : {"", "ABC-1", "18CC251F400-R2", "0x1F", "GG"})
        EXPECT_FALSE(parseOfferNumberMillis(QString::fromLatin1(none)).has_value()) << none;
}

TEST(OfferNumberTest, RevisionNumbersAreBuiltAndStripped)
{
    // The flag decides whether the last argument goes in between the root number and the revision
    // suffix; when it is false, the 2 is ignored. Revision numbers below 1 are raised to 1, as the
    // calls with 0 and -4 show.
    EXPECT_EQ(RevisionOfferNumber::build(true, 3, "18CC251F400", 2), "18CC251F400-2-R3");
    EXPECT_EQ(RevisionOfferNumber::build(false, 3, "18CC251F400", 2), "18CC251F400-R3");
    EXPECT_EQ(RevisionOfferNumber::build(false, 0, "18CC251F400", 2), "18CC251F400-R1");
    EXPECT_EQ(RevisionOfferNumber::build(true, -4, "18CC251F400", 1), "18CC251F400-1-R1");

    // Only suffixes of a capital R with digits at the very end are removed, and repeatedly, so
    // -R2-R3 goes completely. The plain -2 is part of the number and stays, as do an R without
    // digits, a small r and a suffix followed by more text.
    const struct {
        const char *number;
        const char *stripped;
    } cases[] = {
        {"18CC251F400-2-R3", "18CC251F400-2"},
        {"18CC251F400-R2-R3", "18CC251F400"},
        {"18CC251F400", "18CC251F400"},
        {"18CC251F400-R", "18CC251F400-R"},
        {"18CC251F400-r2", "18CC251F400-r2"},
        {"18CC251F400-R2-X", "18CC251F400-R2-X"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RevisionOfferNumber::stripRevisionSuffixes(c.number), c.stripped) << c.number;
}

TEST(OfferNumberTest, RootNumberComesFromTheStoredRootOrTheOwnNumber)
{
    QTemporaryDir dir;
    // The preferences are pointed at the temporary directory before the repository is created, so
    // the offers saved here do not end up in the real store.
    core::LocalPreferences::resetInstanceForTesting(dir.filePath("prefs"));
    LocalOfferRepository repository;
    Offer root = plainOffer("ROOT-ID");
    root.offerNumber = "18CC251F400";
    resultOf(repository.saveOffer(root));
    // This root can be found by its id but has no number to give.
    Offer unnumberedRoot = plainOffer("EMPTY-ROOT");
    unnumberedRoot.offerNumber = QString();
    resultOf(repository.saveOffer(unnumberedRoot));

    const auto resolve = [&](const Offer &offer) {
        return resultOf(RevisionOfferRootLookup::resolveRootOfferNumber(offer, repository));
    };
    // An offer that is no revision answers with its own number. So does a revision without a root
    // id, which keeps even its -R2, because nothing is looked up and nothing is stripped.
    EXPECT_EQ(resolve(plainOffer("1A2B")), "1A2B");
    EXPECT_EQ(resolve(revisionOf("1A2B-R2", std::nullopt)), "1A2B-R2");
    // The stored root's number wins over whatever the revision's own number looks like.
    EXPECT_EQ(resolve(revisionOf("OLD-R2", QStringLiteral("ROOT-ID"))), "18CC251F400");
    // With the root gone, the number is recovered from the revision's own by stripping both
    // suffixes, which leaves the -1 in place. A root with an empty number, as in the next line, is
    // handled the same way.
    EXPECT_EQ(resolve(revisionOf("18CC251F400-1-R2-R3", QStringLiteral("GONE"))), "18CC251F400-1");
    EXPECT_EQ(resolve(revisionOf("X-R4", QStringLiteral("EMPTY-ROOT"))), "X");
    core::LocalPreferences::resetInstanceForTesting();
}

TEST(OfferRevisionTest, DecoratedOfferKeepsTheBuiltOfferAndJoinsTheChain)
{
    Offer built = fullOffer();
    // The chain fields are cleared first, so the values checked below can only come from the
    // factory and not from the fixture.
    built.isRevision = false;
    built.rootOfferId.reset();
    built.parentOfferId.reset();
    built.linkedOrderId.reset();
    Offer source = plainOffer("SOURCE");
    // The source belongs to a chain already, so the revision must take over ROOT as its root while
    // its parent is the source itself.
    source.rootOfferId = "ROOT";

    const Offer revision = OfferRevisionFactory::decorateRevisionOffer(built, "order-9", source, 3, "ROOT-R3", {"u7"});
    EXPECT_EQ(revision.id, "ROOT-R3");
    EXPECT_EQ(revision.offerNumber, "ROOT-R3");
    EXPECT_TRUE(revision.isRevision);
    EXPECT_EQ(revision.revisionNumber, 3);
    EXPECT_EQ(revision.rootOfferId, "ROOT");
    EXPECT_EQ(revision.parentOfferId, "SOURCE");
    EXPECT_EQ(revision.linkedOrderId, "order-9");
    EXPECT_EQ(revision.visibleToUserIds, QStringList{"u7"});
    // The operational cost and the edit and archive data belong to one particular offer, so the
    // revision starts without them even though the built offer came from a full one.
    EXPECT_EQ(revision.revisionOperationalCostInclVat, 0);
    EXPECT_FALSE(revision.revisionOperationalCostBearer || revision.lastEditedAt || revision.lastEditedByUserId
                 || revision.lastEditReason || revision.archiveEmailSentAt);
    EXPECT_EQ(revision.priceInclVat, built.priceInclVat);
    EXPECT_EQ(revision.aHalf, built.aHalf);
    EXPECT_EQ(revision.thicknessSnapshot, built.thicknessSnapshot);
    EXPECT_EQ(revision.createdByUserId, built.createdByUserId);

    // A source without a root is the beginning of the chain, so its own id becomes the root.
    source.rootOfferId.reset();
    EXPECT_EQ(OfferRevisionFactory::decorateRevisionOffer(built, "o", source, 2, "N", {}).rootOfferId, "SOURCE");
}

TEST(OfferRevisionTest, WriteGuardRefusesUnrelatedOffers)
{
    // Tells whether the guard refused the write. Only the conflict exception counts as a refusal;
    // another type would escape and fail the test.
    const auto conflicts = [](const std::optional<Offer> &existing) {
        try {
            RevisionOfferWriteGuard::assertCompatible(existing, {"order-2", "order-3"}, "order-1");
        } catch (const RevisionOfferConflictException &e) {
            EXPECT_STREQ(e.translationKey(), "order_revision_offer_conflict");
            return true;
        }
        return false;
    };
    Offer linked = revisionOf("N-R2", QStringLiteral("N"));
    EXPECT_FALSE(conflicts(std::nullopt));
    // An ordinary offer stored under the revision's number must not be overwritten, whatever its
    // links are.
    EXPECT_TRUE(conflicts(plainOffer("N-R2")));
    EXPECT_FALSE(conflicts(linked));
    // An empty order id counts as no link, just like a missing one.
    linked.linkedOrderId = QString();
    EXPECT_FALSE(conflicts(linked));
    linked.linkedOrderId = "order-1";
    EXPECT_FALSE(conflicts(linked));
    // Besides the current order, the orders in the list are accepted too. The order-9 used below
    // is in neither place and is refused.
    linked.linkedOrderId = "order-3";
    EXPECT_FALSE(conflicts(linked));
    linked.linkedOrderId = "order-9";
    EXPECT_TRUE(conflicts(linked));
}

TEST(OfferRevisionTest, BillablePricesAddTheCostTheCustomerBears)
{
    Offer offer = revisionOf("N-R2", QStringLiteral("N"));
    offer.priceExclVat = 10000;
    offer.priceInclVat = 12000;
    // The cost includes VAT: at 20 % the 1,200 is 1,000 without it, which is what the first row
    // adds to the net price. For a VAT-free offer the full 1,200 is added to both prices.
    offer.revisionOperationalCostInclVat = 1200;
    offer.revisionOperationalCostBearer = "customer";

    const struct {
        const char *name;
        bool isRevision;
        bool vatFree;
        const char *bearer;
        double addedExcl;
        double addedIncl;
    } cases[] = {
        {"customer pays", true, false, "customer", 1000, 1200},
        {"customer pays, VAT free", true, true, "customer", 1200, 1200},
        {"firm pays", true, false, "company", 0, 0},
        {"not a revision", false, false, "customer", 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A copy is changed, because the checks after the loop need the original with the customer
        // still bearing the cost.
        Offer o = offer;
        o.isRevision = c.isRevision;
        o.isVatFree = c.vatFree;
        o.revisionOperationalCostBearer = QString::fromLatin1(c.bearer);
        EXPECT_DOUBLE_EQ(RevisionOfferPricing::billablePriceExclVat(o, 20.0), 10000 + c.addedExcl);
        EXPECT_DOUBLE_EQ(RevisionOfferPricing::billablePriceInclVat(o), 12000 + c.addedIncl);
    }

    // Without a rate the settings' current VAT rate applies.
    auto &settings = core::AppSettings::instance();
    // The setting is shared by the whole process. At 50 % the 1,200 comes to 1,200 / 1.5 = 800,
    // which a built-in rate of 20 % could not give. The rate is set to 20 straight afterwards.
    settings.bindableKdvRate().setValue(50);
    EXPECT_DOUBLE_EQ(RevisionOfferPricing::operationalCostExclVat(offer), 800);
    settings.bindableKdvRate().setValue(20);
    offer.revisionOperationalCostInclVat = 0;
    EXPECT_EQ(RevisionOfferPricing::operationalCostExclVat(offer, 20.0), 0);
}

TEST(OfferRevisionTest, FulfilledDetailRequestsRenumberTheOffer)
{
    // Unlike in stampAt, the clock stays in place for the whole test, because the renumbering asks
    // for the time itself.
    auto clock = std::make_shared<ManualClock>();
    clock->advance(std::chrono::milliseconds(kNewYear2024Ms - ManualClock::kStartMicroseconds / 1000));
    core::AppClock::setInstanceForTesting(clock);
    const Offer offer = plainOffer("1000");

    const Offer renumbered = OfferDiscountFulfillmentRenumbering::applyIfNeeded(true, offer);
    EXPECT_EQ(renumbered.offerNumber, "18CC251F400");
    // Only the number changes. The id stays, so the result is still the same stored record.
    EXPECT_EQ(renumbered.id, "1000");
    EXPECT_EQ(OfferDiscountFulfillmentRenumbering::applyIfNeeded(false, offer).offerNumber, "1000");
    // An unknown answer is treated like a no.
    EXPECT_EQ(OfferDiscountFulfillmentRenumbering::applyIfNeeded(std::nullopt, offer).offerNumber, "1000");
    core::AppClock::setInstanceForTesting(nullptr);
}

TEST(OfferSortTest, NumberedOffersFirstThenByDate)
{
    const auto at = [](const char *number, int day) {
        Offer offer = plainOffer(QString::fromLatin1(number));
        // The id combines number and day, so the expected orders below can be read directly from
        // the ids, even where two offers share a number.
        offer.id = QStringLiteral("%1@%2").arg(QLatin1String(number)).arg(day);
        offer.date = QDateTime(QDate(2024, 1, day), QTime(9, 0), Qt::LocalTime);
        return offer;
    };
    const QList<Offer> offers = {at("ABC-1", 2), at("1500", 1), at("", 3), at("18CC251F400", 1)};
    const auto ids = [](const QList<Offer> &list) {
        QStringList out;
        for (const Offer &o : list)
            out << o.id;
        return out;
    };
    // Offers whose number parses come first, the larger millisecond leading. The empty number and
    // ABC-1 do not parse and follow by date, day 3 before day 2.
    EXPECT_EQ(ids(sortOffersByNumberDesc(offers)), QStringList({"18CC251F400@1", "1500@1", "@3", "ABC-1@2"}));
    // The two offers of day 1 have the same time and come out opposite to their input order, so
    // the tie is settled by the number.
    EXPECT_EQ(ids(sortOffersByDateDesc(offers)), QStringList({"@3", "ABC-1@2", "18CC251F400@1", "1500@1"}));
    // Sorting returns a new list, and the input keeps its order.
    EXPECT_EQ(ids(offers).first(), "ABC-1@2");

    // The same number falls through to the date.
    EXPECT_EQ(ids(sortOffersByNumberDesc({at("1500", 1), at("1500", 4)})), QStringList({"1500@4", "1500@1"}));
    // Offers that agree in number and date compare as equal, as a sort's comparison has to report.
    EXPECT_EQ(compareOffersByNumberDesc(at("1500", 1), at("1500", 1)), 0);
}

/*
 * Checks who may see a record, who may change its list of viewers, and which viewers a save really
 * stores. The policy and picker tests run on plain in-memory users and offers. The service test
 * goes through sign-in and a seeded store instead, so a refusal is proved twice: by the exception
 * and by the document staying as it was. Expected lists are compared with their order, so
 * reordering a result fails a test just as a wrong member does.
 */
#include "core/utils/state_error.h"
#include "features/offers/domain/offers_errors.h"
#include "features/offers/domain/record_access_policy.h"
#include "features/offers/services/record_access_service.h"
#include "features/offers/services/record_access_user_picker_service.h"
#include "tests/features/offers/offers_backend_fixture.h"

namespace offers {
namespace {

using testsupport::is;

// The id doubles as the name and as the local part of the mail address, so a failure can be traced
// to one user. Rights are added by the caller through the with... setters.
AppUser user(const char *id)
{
    return AppUser(QString::fromLatin1(id), QString::fromLatin1(id), QString::fromLatin1(id) + QStringLiteral("@x.test"));
}

TEST(RecordAccessPolicyTest, WhoSeesAnOfferAndWhoManagesItsList)
{
    // The offer has one maker and one listed guest; every other row below must earn its access
    // through a right of its own.
    const Offer offer = OffersBackendFixture::offer(QStringLiteral("o"), 1, 1, QStringLiteral("maker"), {QStringLiteral("guest")});
    struct Row {
        const char *who;
        AppUser user;
        bool sees;
        bool manages;
    };
    // Seeing and managing are separate: the guest and the approver see the offer but may not
    // change its list. The right to create quotes gives no view of someone else's offer.
    const Row rows[] = {
        {"the maker", user("maker"), true, true},
        {"a listed user", user("guest"), true, false},
        {"a user with only approveOrders", user("approver").withApproveOrders(true), true, false},
        {"a quoting user", user("quoter").withCreateQuotes(true), false, false},
        {"a manager", user("boss").withIsManager(true), true, true},
        {"the root", user("root").withIsRoot(true), true, true},
    };
    // EXPECT lets the loop run on after a mismatch, so the row's label is needed to tell which
    // user failed.
    for (const Row &row : rows) {
        EXPECT_EQ(RecordAccessPolicy::hasOfferAccess(offer, row.user), row.sees) << row.who;
        EXPECT_EQ(RecordAccessPolicy::canManageOfferAccess(offer, row.user), row.manages) << row.who;
    }
}

TEST(RecordAccessPolicyTest, AnOrderKeepsTheOffersMakerInSight)
{
    // The maker is padded with blanks on purpose: the grants must hold "A", not " A ". Listed
    // users come first and the maker is appended, which gives B, A.
    const Offer byA = OffersBackendFixture::offer(QStringLiteral("o"), 1, 1, QStringLiteral(" A "), {QStringLiteral("B")});
    EXPECT_EQ(RecordAccessPolicy::initialOrderGrantsFromOffer(QStringLiteral("C"), byA), (QStringList{"B", "A"}));
    // When the order's own maker is also the offer's maker, no grant is needed for A and only B is
    // left.
    EXPECT_EQ(RecordAccessPolicy::initialOrderGrantsFromOffer(QStringLiteral("A"), byA), QStringList{"B"});
    // Without a known order maker the offer's maker is not added either; only the list is carried
    // over.
    EXPECT_EQ(RecordAccessPolicy::initialOrderGrantsFromOffer(std::nullopt, byA), QStringList{"B"});
    // A maker who is already on the list must appear once, not twice.
    const Offer listed = OffersBackendFixture::offer(QStringLiteral("o"), 1, 1, QStringLiteral("A"), {QStringLiteral("A")});
    EXPECT_EQ(RecordAccessPolicy::initialOrderGrantsFromOffer(QStringLiteral("C"), listed), QStringList{"A"});
}

TEST(RecordAccessUserPickerTest, OffersOnlyUsersWhoDoNotSeeTheRecordYetAndCanOpenItsTab)
{
    const QList<AppUser> users = {
        user("maker").withCreateQuotes(true),
        user("seller").withCreateQuotes(true),
        user("boss").withIsManager(true),
        user("root").withIsRoot(true),
        user("all").withViewAllRecords(true),
        user("listed").withCreateQuotes(true),
        user("orders").withCreateOrders(true),
        user("nobody"),
        user("seller2").withCreateQuotes(true).withCreateOrders(true),
    };
    // Keeps the order of the picked users, so the expectations also pin that the picker follows
    // the input order.
    const auto ids = [](const QList<AppUser> &picked) {
        QStringList out;
        for (const AppUser &u : picked)
            out << u.id();
        return out;
    };
    const QStringList granted{QStringLiteral("listed")};
    // Maker and listed drop out because they already see the offer, as do boss, root and all
    // through their wider rights. The users orders and nobody lack the right to create quotes,
    // which leaves seller and seller2.
    EXPECT_EQ(ids(RecordAccessUserPickerService::eligibleUsers(users, QStringLiteral("maker"), RecordAccessTarget::offer, granted)),
              (QStringList{"seller", "seller2"}));
    // For an order the right to create orders counts instead, so seller drops out, orders comes
    // in, and seller2 qualifies for both targets.
    EXPECT_EQ(ids(RecordAccessUserPickerService::eligibleUsers(users, QStringLiteral("maker"), RecordAccessTarget::order, granted)),
              (QStringList{"orders", "seller2"}));
    // With no maker and nothing granted, maker and listed become eligible again, while the users
    // with wider rights stay out.
    EXPECT_EQ(ids(RecordAccessUserPickerService::eligibleUsers(users, std::nullopt, RecordAccessTarget::offer, {})),
              (QStringList{"maker", "seller", "listed", "seller2"}));
}

class RecordAccessServiceTest : public OffersBackendFixture {
protected:
    QCoro::Task<QStringList> save(QStringList ids)
    {
        return RecordAccessService::instance().saveVisibleToUserIds(std::nullopt, QStringLiteral("quote"), RecordAccessTarget::offer, std::move(ids));
    }
    // Reads the document straight from the store, so the check does not depend on what the service
    // returns.
    cloud::Value stored() { return valueOf(store->doc(offerPath(firmA, QStringLiteral("quote"))).get()).get(QStringLiteral("visibleToUserIds")); }
};

TEST_F(RecordAccessServiceTest, TheMakerStoresATidyListAndAGranteeCannotChangeIt)
{
    seed(firmA, offer(QStringLiteral("quote"), 0x1000, 1, quoter, {staff}));

    succeed(controller().signIn(QStringLiteral("staff@a.test"), QString::fromLatin1(kPassword)));
    // Staff is on the list and sees the offer, yet may not extend it; the next check proves that
    // nothing was written before the refusal.
    EXPECT_TRUE(is<RecordAccessDeniedException>(failureOf(save({viewer}))));
    EXPECT_EQ(stored(), cloud::Value(cloud::ArrayValue{staff}));
    succeed(controller().signOut());

    succeed(controller().signIn(QStringLiteral("quoter@a.test"), QString::fromLatin1(kPassword)));
    // Four entries go in and two come out: ids are trimmed, the empty one is dropped, and the
    // padded staff id counts as a duplicate of the plain one.
    EXPECT_EQ(valueOf(save({QStringLiteral(" ") + staff, QString(), staff, orderClerk + QStringLiteral("  ")})), (QStringList{staff, orderClerk}));
    EXPECT_EQ(stored(), cloud::Value(cloud::ArrayValue{staff, orderClerk}));
    // A document that does not exist gives the same denial as a forbidden one, even for a user who
    // may manage his own offers.
    EXPECT_TRUE(is<RecordAccessDeniedException>(failureOf(
        RecordAccessService::instance().saveVisibleToUserIds(std::nullopt, QStringLiteral("missing"), RecordAccessTarget::offer, {staff}))));
    EXPECT_TRUE(is<StateError>(failureOf(
        RecordAccessService::instance().saveVisibleToUserIds(QStringLiteral("quote"), QStringLiteral("order-1"), RecordAccessTarget::order, {staff}))));
    succeed(controller().signOut());
    // Nobody is signed in here, so even the save that the maker could make is denied.
    EXPECT_TRUE(is<RecordAccessDeniedException>(failureOf(save({staff}))));
}

} // namespace
} // namespace offers

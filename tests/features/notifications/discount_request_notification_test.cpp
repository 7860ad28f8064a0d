/*
 * Runs discount requests through the installed trigger and checks whose notification inbox gets an
 * entry, with which fields and in which language. A test writes a request with ask and changes it
 * with answer; both sign in as the acting user, write through that client and wait for the
 * triggers before returning. The inboxes are then read through the fixture's store, so a test can
 * look at the inbox of a user who is not signed in. Entries pile up within a test, so later counts
 * include the earlier steps.
 */
#include "cloud/documents/set_options.h"
#include "core/localization/label_translation.h"
#include "core/firebase/firebase_service.h"
#include "features/notifications/backend/discount_request_notification_functions.h"
#include "features/notifications/domain/notification_payload.h"
#include "features/notifications/services/notification_language_service.h"
#include "features/offers/models/discount_request.h"
#include "features/offers/repositories/firestore_discount_request_repository.h"
#include "tests/features/auth/accounts_fixture.h"

using namespace core;
using namespace features::notifications;
using features::offers::DiscountRequest;
using features::offers::DiscountRequestStatus;
using features::offers::FirestoreDiscountRequestRepository;

namespace accounts {
namespace {

// A firm on the real back end with the discount-request trigger installed: a quoting user who
// asks, the manager asked, and a second manager who must hear nothing of it. Requests and answers
// are written by the signed-in clients under the access rules, as the offer screens write them.
class DiscountRequestNotificationTest : public AccountsFixture {
protected:
    // The base set-up has to come first, because the trigger registry is reached through the core
    // it prepares. The trigger is registered before any request is written, so no request of a
    // test goes unseen. The staff differ in their permissions: two managers, and one user who may
    // create quotes.
    void SetUp() override
    {
        AccountsFixture::SetUp();
        DiscountRequestNotificationFunctions::registerIn(*core->triggerRegistry());
        std::tie(firm, founder) = registerFirm(QStringLiteral("owner@firm.test"));
        manager = addStaff(firm, QStringLiteral("manager@firm.test"), {{QStringLiteral("isManager"), true}});
        otherManager = addStaff(firm, QStringLiteral("other@firm.test"), {{QStringLiteral("isManager"), true}});
        quoter = addStaff(firm, QStringLiteral("quoter@firm.test"), {{QStringLiteral("createQuotes"), true}});
    }

    // Signs out whoever is there first, so a test can switch between users by email without
    // tracking who acted last.
    void signInHere(const QString &email)
    {
        if (controller().isSignedIn())
            succeed(controller().signOut());
        succeed(controller().signIn(email, QString::fromLatin1(kPassword)));
        ASSERT_TRUE(controller().isSignedIn());
    }

    // Goes through the signed-in client, not the fixture's store, so the current user decides
    // whether a write is allowed.
    cloud::DocumentReference requestDocument(const QString &id) const
    {
        return FirebaseService::instance().firestore().doc(
            QStringLiteral("companies/%1/modular_tank/root/discount_requests/%2").arg(firm, id));
    }

    // The quoting user asks a manager (the assigned one unless named) for a discount on `offerId`.
    DiscountRequest ask(const QString &id, const QString &offerId, const QString &askedManager = QString())
    {
        // The requester is always the quoter, who is still signed in when this returns.
        signInHere(QStringLiteral("quoter@firm.test"));
        DiscountRequest request;
        request.id = id;
        request.offerId = offerId;
        // Offer o1 gets the number T-o1, which the first test expects to find again in the entry.
        request.offerNumber = QStringLiteral("T-") + offerId;
        request.customerTitle = QStringLiteral("Customer A");
        request.requestedByUserId = quoter;
        request.assignedManagerUserId = askedManager.isEmpty() ? manager : askedManager;
        request.reason = QStringLiteral("Large order");
        request.requestedAt = cloud::Timestamp::fromMicrosecondsSinceEpoch(1767261600'000000LL);
        succeed(requestDocument(id).set(FirestoreDiscountRequestRepository::encodeRequest(request)));
        // Without this wait a test could read the inbox before the trigger has written to it.
        settle();
        return request;
    }

    // The answered copy must keep the id of the request, since the id picks the document. The
    // change is sent as an update with the lifecycle patch, so the document from ask has to exist
    // already.
    void answer(const QString &email, const DiscountRequest &answered)
    {
        signInHere(email);
        succeed(requestDocument(answered.id).update(*FirestoreDiscountRequestRepository::encodeLifecyclePatch(answered)));
        settle();
    }

    // Blocks until the trigger registry has no work left. Checks for an empty inbox depend on it:
    // without the wait they would also pass when the entry was merely late.
    void settle() { QCoro::waitFor(core->triggerRegistry()->waitForIdle()); }

    QList<cloud::DocumentSnapshot> inboxOf(const QString &uid)
    {
        const cloud::QuerySnapshot inbox =
            valueOf(store->collection(QStringLiteral("companies/%1/users/%2/notification_inbox").arg(firm, uid)).get());
        return QList<cloud::DocumentSnapshot>(inbox.docs().begin(), inbox.docs().end());
    }

    // The entry as the desktop inbox reads it: its string fields.
    static std::optional<NotificationPayload> payloadOf(const cloud::DocumentSnapshot &entry)
    {
        QVariantMap map;
        for (const auto &[key, value] : entry.data()) {
            // Fields such as createdAt, which is a timestamp, are left out of the map.
            if (value.isString())
                map.insert(key, value.toString());
        }
        return NotificationPayload::tryParse(map);
    }

    QString entryTitle(const QString &uid, const QString &entryId)
    {
        return valueOf(store->doc(QStringLiteral("companies/%1/users/%2/notification_inbox/%3").arg(firm, uid, entryId)).get())
            .get(QStringLiteral("title"))
            .toString();
    }

    // Exactly 86,400 seconds, one day, after the request time that ask writes.
    static const cloud::Timestamp answeredAt() { return cloud::Timestamp::fromMicrosecondsSinceEpoch(1767348000'000000LL); }

    // The ids of the firm and its users, filled by SetUp; the firm id is part of the document
    // paths built above.
    QString firm, founder, manager, otherManager, quoter;
};

// Follows request r1 from its creation to its rejection: the manager's inbox gets the first entry,
// the quoter's inbox the second, and the uninvolved users stay without one.
TEST_F(DiscountRequestNotificationTest, TheAssignedManagerHearsOfTheRequestAndTheRequesterOfTheAnswer)
{
    const DiscountRequest request = ask(QStringLiteral("r1"), QStringLiteral("o1"));
    const QList<cloud::DocumentSnapshot> managerInbox = inboxOf(manager);
    ASSERT_EQ(managerInbox.size(), 1);
    const std::optional<NotificationPayload> created = payloadOf(managerInbox.front());
    ASSERT_TRUE(created.has_value());
    EXPECT_EQ(created->type(), QStringLiteral("discount_request_created"));
    EXPECT_EQ(created->companyId(), firm);
    EXPECT_EQ(created->route(), QStringLiteral("offer_detail"));
    EXPECT_EQ(created->offerId(), QStringLiteral("o1"));
    EXPECT_EQ(created->discountRequestId(), QStringLiteral("r1"));
    EXPECT_EQ(created->offerNumber(), QStringLiteral("T-o1"));
    EXPECT_EQ(created->customerTitle(), QStringLiteral("Customer A"));
    EXPECT_TRUE(managerInbox.front().get(QStringLiteral("createdAt")).isTimestamp());
    // A titled entry, so the desktop never falls back to the bare type text.
    EXPECT_EQ(managerInbox.front().get(QStringLiteral("title")).toString(),
              core::LabelTranslation::translate(QStringLiteral("notification_title_discount_request_created")));
    // If the translation handed back its own key, the comparison above would pass with the key on
    // both sides; this line rules that out.
    EXPECT_NE(managerInbox.front().get(QStringLiteral("title")).toString(), QStringLiteral("notification_title_discount_request_created"));
    // The quoter caused the event, and the other manager and the founder are not named in the
    // request.
    EXPECT_TRUE(inboxOf(quoter).isEmpty());
    EXPECT_TRUE(inboxOf(otherManager).isEmpty());
    EXPECT_TRUE(inboxOf(founder).isEmpty());

    // A rejection fills the later arguments of copyWith (time, user, reason) and leaves the two
    // completion arguments empty; a completion fills just those two, as the next tests do.
    answer(QStringLiteral("manager@firm.test"),
           request.copyWith(DiscountRequestStatus::rejected, std::nullopt, std::nullopt, answeredAt(), manager, QStringLiteral("Too low")));
    const QList<cloud::DocumentSnapshot> quoterInbox = inboxOf(quoter);
    ASSERT_EQ(quoterInbox.size(), 1);
    const std::optional<NotificationPayload> rejected = payloadOf(quoterInbox.front());
    ASSERT_TRUE(rejected.has_value());
    EXPECT_EQ(rejected->type(), QStringLiteral("discount_request_rejected"));
    EXPECT_EQ(rejected->offerId(), QStringLiteral("o1"));
    EXPECT_EQ(rejected->discountRequestId(), QStringLiteral("r1"));
    // Still the notice of the request: the manager who answers gets no entry about the answer.
    EXPECT_EQ(inboxOf(manager).size(), 1);
    EXPECT_TRUE(inboxOf(otherManager).isEmpty());
}

TEST_F(DiscountRequestNotificationTest, AWithdrawalNotifiesNobodyAndNoOrderSwitchHoldsBackAnAnswer)
{
    // The requester withdraws: the manager keeps only the notice of the request.
    const DiscountRequest withdrawn = ask(QStringLiteral("r1"), QStringLiteral("o1"));
    // The requester changes the request here, so the answer helper signs in as the quoter and not
    // as a manager.
    answer(QStringLiteral("quoter@firm.test"), withdrawn.copyWith(DiscountRequestStatus::cancelled));
    EXPECT_EQ(inboxOf(manager).size(), 1);
    EXPECT_TRUE(inboxOf(quoter).isEmpty());

    // The requester's switches are all about orders; turning every one off keeps the answer
    // to a discount request coming.
    signInHere(QStringLiteral("quoter@firm.test"));
    // Written by the quoter's own client, which is why the sign-in comes first.
    succeed(FirebaseService::instance()
                .firestore()
                .doc(QStringLiteral("companies/%1/users/%2/notification_preferences/global").arg(firm, quoter))
                .set({{"orders", false}, {"orderRevisions", false}, {"productionStages", false}, {"orderCompletions", false}}));
    // A second request under a new id, as r1 is already cancelled. The switches are off before it
    // is created, so they are in force for its whole course.
    const DiscountRequest request = ask(QStringLiteral("r2"), QStringLiteral("o2"));
    answer(QStringLiteral("manager@firm.test"), request.copyWith(DiscountRequestStatus::completed, answeredAt(), manager));
    const QList<cloud::DocumentSnapshot> quoterInbox = inboxOf(quoter);
    // The withdrawal of r1 left nothing here, so the single entry must be the answer to r2.
    ASSERT_EQ(quoterInbox.size(), 1);
    EXPECT_EQ(quoterInbox.front().get(QStringLiteral("type")).toString(), QStringLiteral("discount_request_completed"));
    EXPECT_EQ(quoterInbox.front().get(QStringLiteral("discountRequestId")).toString(), QStringLiteral("r2"));
    // The creation notices of r1 and r2; withdrawing r1 did not take its notice back.
    EXPECT_EQ(inboxOf(manager).size(), 2);
}

} // namespace
} // namespace accounts

namespace accounts {
namespace {

TEST_F(DiscountRequestNotificationTest, EachRecipientIsWrittenToInTheLanguageItsOwnApplicationRecorded)
{
    // Each user's own application records the language it shows; one record holds a language the
    // texts do not exist in, as only the operator could have written it.
    signInHere(QStringLiteral("manager@firm.test"));
    // Recorded while the manager is signed in; the quoter's language follows after a switch of
    // user.
    succeed(NotificationLanguageService::record(manager, QStringLiteral("de")));
    signInHere(QStringLiteral("quoter@firm.test"));
    succeed(NotificationLanguageService::record(quoter, QStringLiteral("en")));
    // The merge adds the language to the user document and leaves its other fields in place; a
    // plain set would replace the document.
    succeed(store->doc(QStringLiteral("companies/%1/users/%2").arg(firm, otherManager)).set({{"languageCode", "fr"}}, cloud::SetOptions::merge()));

    // The back end runs in Turkish.
    const QString ownLanguage = core::LabelTranslation::currentLanguage();
    // Has to be set before the first request, because the triggers run while ask and answer wait.
    core::LabelTranslation::setCurrentLanguage(QStringLiteral("tr"));
    const DiscountRequest request = ask(QStringLiteral("r1"), QStringLiteral("o1"));
    ask(QStringLiteral("r2"), QStringLiteral("o2"), otherManager);
    answer(QStringLiteral("manager@firm.test"), request.copyWith(DiscountRequestStatus::completed, answeredAt(), manager));
    // The language is static state shared with the other tests of the process, so it is put back.
    // All three entries are written by now, since ask and answer have waited for the triggers.
    core::LabelTranslation::setCurrentLanguage(ownLanguage);

    struct Case {
        QString uid;
        QString entryId;
        QString title;
    };
    // An entry id is the notification type followed by the request id, so r1 appears twice: as
    // created for the manager and as completed for the quoter.
    const QList<Case> cases = {
        {manager, "discount_request_created_r1", "Neue Rabattanfrage"},
        {quoter, "discount_request_completed_r1", "Your discount request was applied"},
        // Nothing usable recorded: the back end's own language.
        {otherManager, "discount_request_created_r2", "Yeni indirim talebi"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(entryTitle(c.uid, c.entryId), c.title) << c.entryId.toStdString();
}

} // namespace
} // namespace accounts

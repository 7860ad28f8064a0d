/*
 * Follows announcements from the compose controller or a raw client write, through the access
 * rules and the delivery trigger, to the recipient's inbox, unread count and read receipt. The
 * tests arrange and inspect documents through store, which may write what the rules deny a client,
 * and act as a user through the signed-in client's own document store. Who is acting depends on
 * the last signInHere call. Delivery happens after the write, so a test must let the trigger
 * finish before it reads the outcome.
 */
#include "cloud/documents/field_value.h"
#include "cloud/documents/timestamp.h"
#include "core/firebase/firebase_service.h"
#include "features/announcements/controllers/announcement_compose_controller.h"
#include "features/announcements/controllers/announcement_unread_badge_controller.h"
#include "features/announcements/backend/announcement_delivery_functions.h"
#include "features/announcements/services/announcement_read_service.h"
#include "features/announcements/services/announcement_service.h"
#include "core/utils/timeout_exception.h"
#include "tests/core/support/manual_clock.h"
#include "tests/features/auth/accounts_fixture.h"


using namespace core;
using namespace features::announcements;

namespace accounts {
namespace {

// failureText gives an empty string when the operation succeeds, so expectations compare it either
// with this code or with QString().
const QString kDenied = QStringLiteral("permission-denied");

// A firm on the real back end with the delivery trigger installed: a manager, the staff member
// the manager writes to and a third user who must see nothing of it.
class AnnouncementBackEndTest : public AccountsFixture {
protected:
    void SetUp() override
    {
        AccountsFixture::SetUp();
        // Without this trigger a written announcement would never be completed, which the last
        // test brings about on purpose by unregistering it.
        AnnouncementDeliveryFunctions::registerIn(*core->triggerRegistry());
        std::tie(firm, founder) = registerFirm(QStringLiteral("owner@firm.test"));
        // The rights matter: isManager allows sending, createQuotes makes the recipient a target
        // by permission, and the bystander holds neither.
        manager = addStaff(firm, QStringLiteral("manager@firm.test"), {{QStringLiteral("isManager"), true}});
        recipient = addStaff(firm, QStringLiteral("ada@firm.test"), {{QStringLiteral("createQuotes"), true}});
        bystander = addStaff(firm, QStringLiteral("bob@firm.test"));
        // The merge keeps the other fields of the user document. The name comes back later as the
        // sender's display name and in front of the inbox text.
        succeed(store->doc(QStringLiteral("companies/%1/users/%2").arg(firm, manager)).set({{"name", "Mia Manager"}}, cloud::SetOptions::merge()));
    }

    // Replaces whoever is signed in, so a test can switch users halfway through.
    void signInHere(const QString &email)
    {
        if (controller().isSignedIn())
            succeed(controller().signOut());
        succeed(controller().signIn(email, QString::fromLatin1(kPassword)));
        // A failed ASSERT in a helper leaves only the helper; the calling test would still go on.
        ASSERT_TRUE(controller().isSignedIn());
    }

    QString announcementPath(const QString &id) const { return QStringLiteral("companies/%1/announcements/%2").arg(firm, id); }

    // What a hostile program writes: the creation map, stamped by the back end as the rules ask,
    // with any fields replaced.
    cloud::MapValue craftedAnnouncement(const QString &id, const QString &sender, const cloud::MapValue &changes = {}) const
    {
        CompanyAnnouncement record(id, QStringLiteral("Crafted"), QStringLiteral("Body"), sender, QStringLiteral("X"),
                                   QDateTime::currentDateTimeUtc(), AnnouncementTargeting::users({recipient}));
        cloud::MapValue data = record.toCreateFirestore(QDateTime::currentDateTimeUtc());
        data[QStringLiteral("createdAt")] = cloud::FieldValue::serverTimestamp();
        // The replacements come last so that they can override any field, including the createdAt
        // stamp set just above.
        for (const auto &[key, value] : changes)
            data[key] = value;
        return data;
    }

    // Waits until the trigger registry is idle, because before that the document may still hold
    // the status the client wrote. It reads through store, so the result does not depend on who is
    // signed in.
    CompanyAnnouncement completed(const QString &id)
    {
        QCoro::waitFor(core->triggerRegistry()->waitForIdle());
        const cloud::DocumentSnapshot document = valueOf(store->doc(announcementPath(id)).get());
        return CompanyAnnouncement::fromFirestore(document.data(), id);
    }

    // firm is the company id that fills the companies/ paths; the others are user ids.
    QString firm, founder, manager, recipient, bystander;
};

TEST_F(AnnouncementBackEndTest, AManagerReachesOneUserWhoseBadgeClearsOnReadingAndNobodyElse)
{
    signInHere(QStringLiteral("manager@firm.test"));
    AnnouncementComposeController compose;
    // The padding is deliberate: the stored title is expected to be trimmed to \"Inventory day\".
    compose.setTitle(QStringLiteral("  Inventory day "));
    compose.setBody(QStringLiteral("Bring gloves."));
    compose.setSenderUserId(manager);
    compose.setTargetingMode(AnnouncementTargetingMode::users);
    compose.toggleUser(recipient);
    // The returned record already carries the delivery outcome, so send() has to wait for the
    // trigger and not just for the write.
    const CompanyAnnouncement sent = valueOf(compose.send(*controller().currentUser()));
    EXPECT_EQ(sent.status(), AnnouncementSendStatus::sent);
    EXPECT_EQ(sent.title(), QStringLiteral("Inventory day"));
    EXPECT_EQ(sent.resolvedRecipientUids(), QStringList{recipient});
    EXPECT_EQ(sent.resolvedRecipientCount(), 1);
    // One recipient gives one delivered device and none skipped for lack of a token.
    EXPECT_EQ(sent.deliveredDeviceCount(), 1);
    EXPECT_EQ(sent.skippedNoTokenCount(), 0);
    EXPECT_EQ(sent.sentByDisplayName(), QStringLiteral("Mia Manager"));
    EXPECT_TRUE(sent.sentAt().has_value());

    const cloud::QuerySnapshot inbox =
        valueOf(store->collection(QStringLiteral("companies/%1/users/%2/notification_inbox").arg(firm, recipient)).get());
    ASSERT_EQ(inbox.size(), 1);
    const cloud::DocumentSnapshot entry = inbox.docs().front();
    EXPECT_EQ(entry.get(QStringLiteral("type")).toString(), QStringLiteral("announcement"));
    EXPECT_EQ(entry.get(QStringLiteral("route")).toString(), QStringLiteral("announcement_detail"));
    EXPECT_EQ(entry.get(QStringLiteral("announcementId")).toString(), sent.id());
    EXPECT_EQ(entry.get(QStringLiteral("companyId")).toString(), firm);
    EXPECT_EQ(entry.get(QStringLiteral("title")).toString(), QStringLiteral("Inventory day"));
    // The inbox text is the sender's display name, a colon and the body, while the announcement
    // itself keeps the plain body.
    EXPECT_EQ(entry.get(QStringLiteral("body")).toString(), QStringLiteral("Mia Manager: Bring gloves."));
    EXPECT_TRUE(entry.get(QStringLiteral("createdAt")).isTimestamp());
    EXPECT_EQ(count(QStringLiteral("companies/%1/users/%2/notification_inbox").arg(firm, bystander)), 0);

    // The recipient's badge shows the one unread announcement until its detail is opened.
    signInHere(QStringLiteral("ada@firm.test"));
    QList<int> counts;
    // The callback writes to a local list by reference, so the subscription must not outlive it.
    // Each update appends, and the last entry is the current count.
    AnnouncementSubscription badge = AnnouncementUnreadBadgeController().streamUnreadCount(recipient, [&](int n) { counts << n; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return !counts.isEmpty(); }));
    EXPECT_EQ(counts.last(), 1);
    succeed(AnnouncementReadService::instance().markRead(sent.id(), recipient));
    // Marking as read must reach the open stream by itself: the count goes from 1 to 0 without a
    // new subscription.
    EXPECT_TRUE(testsupport::waitUntil([&] { return counts.last() == 0; }));
    badge.cancel();
    EXPECT_EQ(failureText(FirebaseService::instance().firestore().doc(announcementPath(sent.id())).get()), QString());

    // The third user has nothing in the inbox and cannot open the announcement directly.
    signInHere(QStringLiteral("bob@firm.test"));
    std::optional<QList<CompanyAnnouncement>> bobsInbox;
    std::optional<QString> listenError;
    AnnouncementSubscription watch = AnnouncementService::instance().streamInboxAnnouncements(
        bystander, [&](const QList<CompanyAnnouncement> &list) { bobsInbox = list; },
        [&](std::exception_ptr error) { listenError = describe(error); });
    // Waiting for either outcome lets a refused listener show its error text on the next line
    // instead of ending in a plain timeout.
    ASSERT_TRUE(testsupport::waitUntil([&] { return bobsInbox.has_value() || listenError.has_value(); }));
    EXPECT_FALSE(listenError.has_value()) << listenError.value_or(QString()).toStdString();
    EXPECT_TRUE(bobsInbox->isEmpty());
    watch.cancel();
    cloud::DocumentStore bob = FirebaseService::instance().firestore();
    EXPECT_EQ(failureText(bob.doc(announcementPath(sent.id())).get()), kDenied);
    // Listing is not refused: the query succeeds and leaves out what this user may not read,
    // whereas asking for the single document is denied.
    EXPECT_EQ(failureText(bob.collection(QStringLiteral("companies/%1/announcements").arg(firm)).get()), QString());
    EXPECT_EQ(valueOf(bob.collection(QStringLiteral("companies/%1/announcements").arg(firm)).get()).size(), 0);
    EXPECT_EQ(failureText(bob.collection(QStringLiteral("companies/%1/users/%2/notification_inbox").arg(firm, recipient)).get()), kDenied);
}

TEST_F(AnnouncementBackEndTest, TheBackEndKeepsFiveMinutesBetweenAnnouncementsWhateverTheSendersClock)
{
    signInHere(QStringLiteral("manager@firm.test"));
    cloud::DocumentStore client = FirebaseService::instance().firestore();
    succeed(client.doc(announcementPath(QStringLiteral("first"))).set(craftedAnnouncement(QStringLiteral("first"), manager)));
    EXPECT_EQ(completed(QStringLiteral("first")).status(), AnnouncementSendStatus::sent);

    // A crafted client cannot date its announcement at all: neither an hour back, to slip past
    // the interval, nor a day ahead, to block every other manager's Send until then.
    for (const qint64 shiftMs : {qint64(-3'600'000), qint64(86'400'000)}) {
        const cloud::MapValue dated = craftedAnnouncement(
            QStringLiteral("second"), manager,
            {{QStringLiteral("createdAt"), cloud::Timestamp::fromMillisecondsSinceEpoch(QDateTime::currentMSecsSinceEpoch() + shiftMs)}});
        // A denied write leaves no document behind, so the id \"second\" is still free for the
        // proper creation below.
        EXPECT_EQ(failureText(client.doc(announcementPath(QStringLiteral("second"))).set(dated)), kDenied) << shiftMs;
    }
    // Stamped by the back end, the second one inside the interval is refused by the back end.
    succeed(client.doc(announcementPath(QStringLiteral("second"))).set(craftedAnnouncement(QStringLiteral("second"), manager)));
    const CompanyAnnouncement refused = completed(QStringLiteral("second"));
    EXPECT_EQ(refused.status(), AnnouncementSendStatus::failed);
    EXPECT_EQ(refused.failureReason(), QStringLiteral("send_interval_not_elapsed"));
    EXPECT_TRUE(refused.resolvedRecipientUids().isEmpty());
    // The single entry comes from the first announcement; the failed one must not add another.
    EXPECT_EQ(count(QStringLiteral("companies/%1/users/%2/notification_inbox").arg(firm, recipient)), 1);

    // Once the last delivery lies five minutes back by the back end's own time, sending works.
    succeed(store->doc(announcementPath(QStringLiteral("first")))
                .update({{QStringLiteral("sentAt"), cloud::Timestamp::fromMillisecondsSinceEpoch(QDateTime::currentMSecsSinceEpoch() - 301'000)}}));
    succeed(client.doc(announcementPath(QStringLiteral("third"))).set(craftedAnnouncement(QStringLiteral("third"), manager)));
    EXPECT_EQ(completed(QStringLiteral("third")).status(), AnnouncementSendStatus::sent);
}

// The application sends with the back end's time as the creation moment, whatever this
// computer's clock says (here it runs a day ahead).
TEST_F(AnnouncementBackEndTest, AnAnnouncementIsCreatedAtTheBackEndsTime)
{
    signInHere(QStringLiteral("manager@firm.test"));
    const auto clock = std::make_shared<ManualClock>();
    // The clock can only be moved by a difference, so its present reading, turned from
    // microseconds into milliseconds, is subtracted from the target. If it read 5,000 ms, it would
    // move by the target minus 5,000 and land exactly one day ahead.
    clock->advance(std::chrono::milliseconds(QDateTime::currentMSecsSinceEpoch() + 86'400'000 - clock->nowMicroseconds() / 1000));
    AppClock::setInstanceForTesting(clock);
    // The record has no creation time of its own, so the value read back must have been added on
    // the way to the document.
    const CompanyAnnouncement record(QStringLiteral("today"), QStringLiteral("Today"), QStringLiteral("Body"), manager, QStringLiteral("Mia"),
                                     std::nullopt, AnnouncementTargeting::users({recipient}));
    // The two system readings bracket the write. A stamp taken from the application clock would
    // lie about a day beyond the second one.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    succeed(AnnouncementService::instance().createAnnouncement(record));
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    const cloud::Value createdAt = valueOf(store->doc(announcementPath(QStringLiteral("today"))).get()).get(QStringLiteral("createdAt"));
    ASSERT_TRUE(createdAt.isTimestamp());
    EXPECT_GE(createdAt.toTimestamp().millisecondsSinceEpoch(), before);
    EXPECT_LE(createdAt.toTimestamp().millisecondsSinceEpoch(), after);
    // The clock override applies to the whole process, so the manual clock is taken out before
    // other tests run.
    AppClock::setInstanceForTesting(nullptr);
}

TEST_F(AnnouncementBackEndTest, OnlyManagersAnnounceInTheirOwnNameAndOnlyTheBackEndCompletes)
{
    signInHere(QStringLiteral("ada@firm.test"));
    cloud::DocumentStore staff = FirebaseService::instance().firestore();
    // The first attempt uses the staff member's own name and the second the manager's; neither
    // helps a user without the right to announce.
    EXPECT_EQ(failureText(staff.doc(announcementPath(QStringLiteral("s1"))).set(craftedAnnouncement(QStringLiteral("s1"), recipient))), kDenied);
    EXPECT_EQ(failureText(staff.doc(announcementPath(QStringLiteral("s2"))).set(craftedAnnouncement(QStringLiteral("s2"), manager))), kDenied);
    // The application's own path refuses before writing.
    EXPECT_EQ(failureText(AnnouncementService::instance().createAnnouncement(
                  CompanyAnnouncement::fromFirestore(craftedAnnouncement(QStringLiteral("s3"), recipient), QStringLiteral("s3")))),
              QStringLiteral("Announcement send permission denied."));
    // Covers the three attempts above: none of them may have left a document.
    EXPECT_EQ(count(QStringLiteral("companies/%1/announcements").arg(firm)), 0);
    // Nobody writes inbox entries or another user's receipts from a client.
    const QString ownInbox = QStringLiteral("companies/%1/users/%2/notification_inbox/x").arg(firm, recipient);
    EXPECT_EQ(failureText(staff.doc(ownInbox).set({{"type", "announcement"}})), kDenied);
    EXPECT_EQ(failureText(staff.doc(QStringLiteral("companies/%1/users/%2/announcement_reads/a1").arg(firm, bystander))
                              .set({{"announcementId", "a1"}, {"readAt", cloud::FieldValue::serverTimestamp()}})),
              kDenied);
    // The first preferences write has text where a boolean belongs and lacks the updatedAt stamp;
    // the second corrects both and is accepted.
    EXPECT_EQ(failureText(staff.doc(QStringLiteral("companies/%1/users/%2/notification_preferences/global").arg(firm, recipient))
                              .set({{"orders", "yes"}})),
              kDenied);
    EXPECT_EQ(failureText(staff.doc(QStringLiteral("companies/%1/users/%2/notification_preferences/global").arg(firm, recipient))
                              .set({{"orders", false}, {"updatedAt", cloud::FieldValue::serverTimestamp()}})),
              QString());

    signInHere(QStringLiteral("manager@firm.test"));
    cloud::DocumentStore boss = FirebaseService::instance().firestore();
    // Each shape changes one field of a map that is otherwise accepted, so a refusal can be put
    // down to that field. The lengths and the user count lie one above a round limit: 51, 501 and
    // 101.
    const struct {
        const char *what;
        cloud::MapValue changes;
    } refusedShapes[] = {
        {"a title of 51", {{QStringLiteral("title"), QString(51, QLatin1Char('t'))}}},
        {"a body of 501", {{QStringLiteral("body"), QString(501, QLatin1Char('b'))}}},
        {"an untrimmed title", {{QStringLiteral("title"), QStringLiteral(" Hi")}}},
        {"a finished status", {{QStringLiteral("status"), QStringLiteral("sent")}}},
        {"its own recipients", {{QStringLiteral("resolvedRecipientUids"), cloud::ArrayValue{cloud::Value(bystander)}}}},
        {"101 chosen users",
         {{QStringLiteral("targeting"), AnnouncementTargeting::users(QStringList(101, QStringLiteral("u"))).toFirestore()}}},
    };
    // The same id serves for each attempt, because a refused creation leaves it unused for the
    // accepted one below.
    for (const auto &shape : refusedShapes)
        EXPECT_EQ(failureText(boss.doc(announcementPath(QStringLiteral("m1"))).set(craftedAnnouncement(QStringLiteral("m1"), manager, shape.changes))),
                  kDenied)
            << shape.what;
    // Being a manager is not enough: the sender named in the document must be the signed-in user.
    EXPECT_EQ(failureText(boss.doc(announcementPath(QStringLiteral("m1"))).set(craftedAnnouncement(QStringLiteral("m1"), recipient))), kDenied);
    // Exactly 50 and 500 characters pass, which together with the refused 51 and 501 fixes both
    // limits.
    EXPECT_EQ(failureText(boss.doc(announcementPath(QStringLiteral("m1")))
                              .set(craftedAnnouncement(QStringLiteral("m1"), manager,
                                                       {{QStringLiteral("title"), QString(50, QLatin1Char('t'))},
                                                        {QStringLiteral("body"), QString(500, QLatin1Char('b'))}}))),
              QString());
    EXPECT_EQ(completed(QStringLiteral("m1")).status(), AnnouncementSendStatus::sent);
    // Once created, the announcement is closed even to its sender, who can neither reset the
    // status nor delete it.
    EXPECT_EQ(failureText(boss.doc(announcementPath(QStringLiteral("m1"))).update({{"status", "pending"}})), kDenied);
    EXPECT_EQ(failureText(boss.doc(announcementPath(QStringLiteral("m1"))).deleteDocument()), kDenied);
}

TEST_F(AnnouncementBackEndTest, RecipientsFollowTheTargetingAndTheActivationFlags)
{
    // Deactivation is set in the global user document and not in the company's, and delivery has
    // to respect it there.
    succeed(store->doc(QStringLiteral("global_users/") + bystander).update({{"isActive", false}}));
    signInHere(QStringLiteral("manager@firm.test"));
    cloud::DocumentStore client = FirebaseService::instance().firestore();
    const cloud::MapValue everyone = craftedAnnouncement(QStringLiteral("all"), manager,
                                                         {{QStringLiteral("targeting"), AnnouncementTargeting::everyone().toFirestore()}});
    succeed(client.doc(announcementPath(QStringLiteral("all"))).set(everyone));
    QStringList reached = completed(QStringLiteral("all")).resolvedRecipientUids();
    // Both lists are sorted before comparing, so the test does not depend on the order in which
    // recipients are resolved.
    reached.sort();
    QStringList expected{founder, recipient};
    expected.sort();
    EXPECT_EQ(reached, expected); // not the sender, not the deactivated user

    // Moves the first delivery back to 1970, out of the five-minute interval; otherwise the next
    // announcement would fail before its targeting could be checked.
    succeed(store->doc(announcementPath(QStringLiteral("all"))).update({{"sentAt", cloud::Timestamp::fromMillisecondsSinceEpoch(1)}}));
    const cloud::MapValue quoting = craftedAnnouncement(
        QStringLiteral("quoting"), manager, {{QStringLiteral("targeting"), AnnouncementTargeting::permissions({"createQuotes"}).toFirestore()}});
    succeed(client.doc(announcementPath(QStringLiteral("quoting"))).set(quoting));
    // The founder holds every right; the bystander holds none.
    reached = completed(QStringLiteral("quoting")).resolvedRecipientUids();
    reached.sort();
    EXPECT_EQ(reached, expected);
}

TEST_F(AnnouncementBackEndTest, TheDeliveryWaitTakesAFinishedAnnouncementAtOnceAndGivesUpAfterNinetySeconds)
{
    // Without a tenant every stream gives one empty value.
    std::optional<QList<CompanyAnnouncement>> signedOut;
    std::optional<int> unread;
    AnnouncementService::instance().streamAdminAnnouncements([&](const QList<CompanyAnnouncement> &list) { signedOut = list; });
    AnnouncementUnreadBadgeController().streamUnreadCount(QStringLiteral("anyone"), [&](int n) { unread = n; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return signedOut.has_value() && unread.has_value(); }));
    EXPECT_TRUE(signedOut->isEmpty());
    EXPECT_EQ(*unread, 0);

    // With the trigger gone nothing completes an announcement, so the test alone decides what the
    // wait gets to see.
    core->triggerRegistry()->unregisterTrigger(AnnouncementDeliveryFunctions::kCompleteAnnouncement);
    signInHere(QStringLiteral("manager@firm.test"));
    // The status is final before the wait starts, so the result must come from the document as it
    // stands and not from a later change. A partial delivery counts as finished too.
    succeed(store->doc(announcementPath(QStringLiteral("done"))).set(craftedAnnouncement(QStringLiteral("done"), manager, {{QStringLiteral("status"), QStringLiteral("partial")}})));
    EXPECT_EQ(valueOf(AnnouncementService::instance().waitForDeliveryComplete(QStringLiteral("done"))).status(), AnnouncementSendStatus::partial);

    succeed(store->doc(announcementPath(QStringLiteral("stuck"))).set(craftedAnnouncement(QStringLiteral("stuck"), manager)));
    const auto clock = std::make_shared<ManualClock>();
    // Installed before the second wait starts, so that its timeout runs on the manual clock and
    // needs no real ninety seconds.
    AppClock::setInstanceForTesting(clock);
    std::optional<QString> outcome;
    // The lambda object is a temporary that is gone after this statement, while its coroutine is
    // still suspended. A capture would dangle, so the outcome is passed as a reference parameter,
    // which the coroutine frame keeps.
    auto waiting = [](std::optional<QString> &out) -> QCoro::Task<void> {
        try {
            co_await AnnouncementService::instance().waitForDeliveryComplete(QStringLiteral("stuck"));
            out = QStringLiteral("completed");
        } catch (const TimeoutException &) {
            out = QStringLiteral("timeout");
        } catch (...) {
            out = QStringLiteral("other");
        }
    }(outcome);
    // Time may move only once the wait has registered with the clock; an earlier advance would not
    // count towards its timeout.
    ASSERT_TRUE(testsupport::waitUntil([&] { return clock->pendingWaits() > 0; }));
    clock->advance(std::chrono::seconds(89));
    // Gives a timeout that fired too early the chance to show: at 89 seconds there must be no
    // outcome, and one more second makes the full 90.
    QCoreApplication::processEvents();
    EXPECT_FALSE(outcome.has_value());
    clock->advance(std::chrono::seconds(1));
    ASSERT_TRUE(testsupport::waitUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(*outcome, QStringLiteral("timeout"));
}

} // namespace
} // namespace accounts

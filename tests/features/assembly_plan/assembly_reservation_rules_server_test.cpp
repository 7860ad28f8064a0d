/*
 * Checks who may read, list, write and delete reservations when requests reach the server
 * directly, and then how the application's own repository behaves under the same rules. One
 * reservation is seeded for each test; clients are then opened per member, and each request is
 * reduced to a failure text that is empty on success. Refusals are compared with one shared code.
 * The write test depends on its order: refused requests must leave the documents untouched for the
 * accepted ones that follow.
 */
#include "cloud/documents/query_snapshot.h"
#include "tests/features/assembly_plan/assembly_plan_fixture.h"

namespace assemblyplantest {
namespace {

const QString kDenied = QStringLiteral("permission-denied");

// The reservations' rules on a real korvaline-server, driven by clients that skip the application:
// each signs in with a member's password and sends what it likes.
class AssemblyReservationRulesOnAServerTest : public OrdersServerFixture {
protected:
    void SetUp() override
    {
        OrdersServerFixture::SetUp();
        // A skip or fatal failure in the base set-up returns only from that function, so it has to
        // be checked here before the store is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        AssemblyReservationRepositories::install();
        // Created under the owner's id, so that a later deletion by the approver shows that an
        // approver may remove a reservation somebody else made.
        succeed(store->doc(reservationPath(firmA, QStringLiteral("seeded")))
                    .set(FirestoreAssemblyReservationRepository::toFirestore(
                        aReservation(QStringLiteral("seeded"), QStringLiteral("2024-05-06"), ownerA))));
    }

    QString collectionPath(const QString &company) const
    {
        return rootPath(company) + QStringLiteral("/assembly_reservations");
    }
    // An empty company stands for firm A, the firm that holds the seeded document.
    QString readOne(cloud::DocumentStore &client, const QString &company = {})
    {
        return failureText(client.doc(reservationPath(company.isEmpty() ? firmA : company, QStringLiteral("seeded"))).get());
    }
    // Day keys are zero-padded year-month-day texts, so comparing them as text follows the
    // calendar. Both bounds belong to the range, here the whole of May.
    QString list(cloud::DocumentStore &client, const QString &company = {})
    {
        return failureText(client.collection(collectionPath(company.isEmpty() ? firmA : company))
                               .whereGreaterThanOrEqualTo(QStringLiteral("reservationDate"), cloud::Value(QStringLiteral("2024-05-01")))
                               .whereLessThanOrEqualTo(QStringLiteral("reservationDate"), cloud::Value(QStringLiteral("2024-05-31")))
                               .get());
    }
    // Sets the whole document, so the same call creates an id that is not there yet and replaces
    // one that is. The tests use it for both.
    QString write(cloud::DocumentStore &client, const QString &id, const cloud::MapValue &data)
    {
        return failureText(client.doc(reservationPath(firmA, id)).set(data));
    }
};

TEST_F(AssemblyReservationRulesOnAServerTest, TheFirmsOrderUsersReadReservationsAndNoOneElseDoes)
{
    const struct {
        const char *email;
        bool reads;
    } members[] = {
        {"owner@a.test", true},  {"approver@a.test", true}, {"orders@a.test", true},
        {"viewer@a.test", true}, {"staff@a.test", false},   {"quoter@a.test", false},
    };
    for (const auto &member : members) {
        SCOPED_TRACE(member.email);
        cloud::DocumentStore client = computerOf(QString::fromLatin1(member.email));
        // The empty text means that the request succeeded, so one comparison serves both readers
        // and refused members.
        const QString expected = member.reads ? QString() : kDenied;
        EXPECT_EQ(readOne(client), expected);
        // Fetching one document and querying a range are separate requests, and a member has to
        // get the same answer to both.
        EXPECT_EQ(list(client), expected);
    }
    // Another firm's founder reads none of firm A's, and firm A's users none of firm B's.
    cloud::DocumentStore otherFirm = computerOf(QStringLiteral("owner@b.test"));
    EXPECT_EQ(readOne(otherFirm), kDenied);
    EXPECT_EQ(list(otherFirm), kDenied);
    EXPECT_EQ(list(otherFirm, firmB), QString());
    cloud::DocumentStore ownerOfA = computerOf(QStringLiteral("owner@a.test"));
    EXPECT_EQ(list(ownerOfA, firmB), kDenied);
}

TEST_F(AssemblyReservationRulesOnAServerTest, OnlyTheRootManagersAndApproversWriteAndOnlyWellFormedReservationsInTheirOwnName)
{
    // Users who read the plan but may not change it, and another firm.
    for (const char *email : {"orders@a.test", "viewer@a.test", "staff@a.test", "owner@b.test"}) {
        SCOPED_TRACE(email);
        cloud::DocumentStore client = computerOf(QString::fromLatin1(email));
        EXPECT_EQ(write(client, QStringLiteral("x-") + QString::fromLatin1(email),
                        FirestoreAssemblyReservationRepository::toFirestore(aReservation(QStringLiteral("x"), QStringLiteral("2024-05-07"), ownerA))),
                  kDenied);
        // This refusal has to hold in every round, because the seeded document is deleted by the
        // approver at the very end.
        EXPECT_EQ(failureText(client.doc(reservationPath(firmA, QStringLiteral("seeded"))).deleteDocument()), kDenied);
    }

    cloud::DocumentStore approverClient = computerOf(QStringLiteral("approver@a.test"));
    // The accepted baseline: creator, id and document path all fit the signed-in approver. Every
    // bad case below is a copy of it with one field altered.
    const cloud::MapValue good =
        FirestoreAssemblyReservationRepository::toFirestore(aReservation(QStringLiteral("mine"), QStringLiteral("2024-05-07"), approver));
    // A null value means that the field is removed, and any other value replaces it or adds it.
    // "no creator" therefore sends a document without createdByUserId, not one holding null.
    const struct {
        const char *what;
        const char *field;
        cloud::Value value;
    } badOnes[] = {
        {"someone else as creator", "createdByUserId", cloud::Value(ownerA)},
        {"no creator", "createdByUserId", cloud::Value()},
        {"unpadded key", "reservationDate", cloud::Value(QStringLiteral("2024-5-7"))},
        {"a day that is not", "reservationDate", cloud::Value(QStringLiteral("2024-02-30"))},
        {"a key with a time", "reservationDate", cloud::Value(QStringLiteral("2024-05-07T00:00"))},
        {"a timestamp for a key", "reservationDate", cloud::Value(cloud::Timestamp::fromMillisecondsSinceEpoch(0))},
        {"a retired type", "type", cloud::Value(QStringLiteral("crew"))},
        {"an unknown type", "type", cloud::Value(QStringLiteral("holiday"))},
        {"no type", "type", cloud::Value()},
        {"a number as creation time", "createdAt", cloud::Value(qint64(5))},
        {"a number as a name", "customerName", cloud::Value(qint64(5))},
        {"an id of another document", "id", cloud::Value(QStringLiteral("seeded"))},
        {"a field of its own", "extra", cloud::Value(true)},
    };
    for (const auto &bad : badOnes) {
        SCOPED_TRACE(bad.what);
        cloud::MapValue data = good;
        if (bad.value.isNull())
            data.erase(QString::fromLatin1(bad.field));
        else
            data[QString::fromLatin1(bad.field)] = bad.value;
        // As every attempt is refused, "mine" does not exist yet and each case is judged as a new
        // document.
        EXPECT_EQ(write(approverClient, QStringLiteral("mine"), data), kDenied);
    }
    // The unaltered baseline must pass. Without this, the refusals above could come from something
    // all the cases share and not from the altered field.
    EXPECT_EQ(write(approverClient, QStringLiteral("mine"), good), QString());

    // An edit keeps its creator; the root edits and removes anyone's.
    cloud::DocumentStore owner = computerOf(QStringLiteral("owner@a.test"));
    // The owner names itself as creator, which would suit a new document, but this one already
    // belongs to the approver and its creator may not change.
    cloud::MapValue takenOver = good;
    takenOver[QStringLiteral("createdByUserId")] = ownerA;
    EXPECT_EQ(write(owner, QStringLiteral("mine"), takenOver), kDenied);
    // Day and type change while the creator stays the approver, although the owner is writing. The
    // writer's own name is thus required when creating, not when editing.
    cloud::MapValue moved = good;
    moved[QStringLiteral("reservationDate")] = QStringLiteral("2024-05-08");
    moved[QStringLiteral("type")] = QStringLiteral("dayBlock");
    EXPECT_EQ(write(owner, QStringLiteral("mine"), moved), QString());
    EXPECT_EQ(failureText(owner.doc(reservationPath(firmA, QStringLiteral("mine"))).deleteDocument()), QString());
    EXPECT_EQ(failureText(approverClient.doc(reservationPath(firmA, QStringLiteral("seeded"))).deleteDocument()), QString());
}

TEST_F(AssemblyReservationRulesOnAServerTest, TheApplicationsStoreWorksForAnApproverAndIsRefusedForAClerk)
{
    signInUser(QStringLiteral("approver@a.test"));
    // The same repository object serves all three sign-ins below; what it may do follows from the
    // user signed in at the time.
    AssemblyReservationRepository &repository = AppRepositoryRegistry::assemblyReservationRepository();
    succeed(repository.saveReservation(aReservation(QStringLiteral("app"), QStringLiteral("2024-05-08"), approver)));
    // The seeded reservation lies on the first day and the new one on the last, so both also show
    // that the range includes its two ends.
    const WatchOutcome seen = firstDelivery(repository, QStringLiteral("2024-05-06"), QStringLiteral("2024-05-08"));
    // Must be fatal, since the next line dereferences the optional.
    ASSERT_TRUE(seen.reservations.has_value()) << seen.failure.toStdString();
    EXPECT_EQ(reservationIds(*seen.reservations), (QStringList{"seeded", "app"}));
    signOutUser();

    signInUser(QStringLiteral("orders@a.test"));
    EXPECT_EQ(failureText(repository.saveReservation(aReservation(QStringLiteral("clerk"), QStringLiteral("2024-05-08"), orderClerk))), kDenied);
    // Refused remotely, so the device keeps no copy of it.
    EXPECT_FALSE(dynamic_cast<FirestoreAssemblyReservationRepository &>(repository).local().loadAll().contains(QStringLiteral("clerk")));
    signOutUser();

    signInUser(QStringLiteral("staff@a.test"));
    const WatchOutcome refused = firstDelivery(repository, QStringLiteral("2024-05-06"), QStringLiteral("2024-05-08"));
    // A refused watch delivers a failure and no list, which keeps it distinct from a period that
    // simply has no reservations.
    EXPECT_FALSE(refused.reservations.has_value());
    EXPECT_EQ(refused.failure, kDenied);
}

} // namespace
} // namespace assemblyplantest

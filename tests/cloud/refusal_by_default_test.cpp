/*
 * Checks that a firm's own members get "permission-denied" on paths without a rule, and that the
 * firm's app configuration is readable but not writable for them. SetUp connects the clients and
 * joins them to the firm. Each test then seeds documents through operatorStore(), lets the members
 * try their operations, and reads back through operatorStore() to see that nothing changed. That
 * last read matters because an error code alone does not prove that a write left no trace.
 */
#include "tests/cloud/backend_testbed.h"

#include "tests/support/test_support.h"

using namespace cloud;
using namespace storetest;
using namespace backendtest;

namespace {

// A firm's staff member, manager and root administrator, each on a computer of its own, as a
// hostile program would use the public API: the firm's paths that no feature has given a rule
// are refused to all of them (read, list, listen, create, update, delete), in either mode.
class RefusalByDefault : public BackendFixture {
protected:
    static inline const QString kFirm = QStringLiteral("firmA");

    void SetUp() override
    {
        BackendFixture::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function only, so it has to
        // be checked again here before any client is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // These are raw pointers kept across later connect() calls, so the fixture must keep its
        // clients at stable addresses until the test ends.
        members = {{"staff", &client()}, {"manager", &connect()}, {"root", &connect()}};
        // Staff holds several permissions but not isManager, so its refusals cannot be put down to
        // an account with no rights at all.
        joinFirm(*members[0].client, kFirm, QStringLiteral("staff@example.com"),
                 {{QStringLiteral("createQuotes"), true}, {QStringLiteral("createOrders"), true}, {QStringLiteral("viewFinancialRecords"), true}});
        joinFirm(*members[1].client, kFirm, QStringLiteral("manager@example.com"), {{QStringLiteral("isManager"), true}});
        joinFirm(*members[2].client, kFirm, QStringLiteral("root@example.com"), {{QStringLiteral("isRoot"), true}, {QStringLiteral("isManager"), true}});
    }

    static QString firmPath(const QString &path) { return QStringLiteral("companies/%1/%2").arg(kFirm, path); }

    // A query listener's first word: "" for a snapshot, else the failure's code.
    static QString listenOutcome(const Query &query)
    {
        QString outcome;
        bool done = false;
        // Both callbacks capture locals by reference, so the registration must be removed before
        // this function returns. A timeout is recorded as a non-fatal failure, which lets the
        // removal still run.
        ListenerRegistration registration = query.addSnapshotListener([&](const QuerySnapshot &) { done = true; },
                                                                      [&](const BackEndException &e) {
                                                                          outcome = e.code();
                                                                          done = true;
                                                                      });
        EXPECT_TRUE(testsupport::waitUntil([&] { return done; }));
        registration.remove();
        return outcome;
    }

    // The role only labels failure traces; what a member may do comes from the fields given to
    // joinFirm.
    struct Member {
        const char *role;
        Client *client;
    };
    std::vector<Member> members;
};

} // namespace

TEST_P(RefusalByDefault, PathsNoRuleNamesAreRefusedToEveryMember)
{
    // Each document exists, so a refusal is not a missing document in disguise.
    const QStringList documents = {
        QStringLiteral("modular_tank/root/report_rollup_queue/q1"),
        QStringLiteral("modular_tank/root/invented_plans/a1"),
        QStringLiteral("invented_collection/x1"),
        QStringLiteral("modular_tank/root/offers/o1/invented_notes/n1"),
    };
    // Seeded with n = 1 while the members' attempts write 2, so a write that slipped through shows
    // in the final comparison.
    for (const QString &path : documents)
        succeed(operatorStore().doc(firmPath(path)).set({{"n", 1}}));

    for (const Member &member : members) {
        const DocumentStore db = member.client->documents();
        for (const QString &path : documents) {
            SCOPED_TRACE(std::string(member.role) + " on " + path.toStdString());
            const DocumentReference existing = db.doc(firmPath(path));
            const CollectionReference collection = existing.parent();
            EXPECT_EQ(failure(existing.get()), QStringLiteral("permission-denied"));
            EXPECT_EQ(failure(collection.get()), QStringLiteral("permission-denied"));
            EXPECT_EQ(listenOutcome(collection), QStringLiteral("permission-denied"));
            // "fresh" does not exist, so this set is a create, whereas the update and merge below
            // aim at the seeded document.
            EXPECT_EQ(failure(collection.doc(QStringLiteral("fresh")).set({{"n", 2}})), QStringLiteral("permission-denied"));
            EXPECT_EQ(failure(existing.update({{"n", 2}})), QStringLiteral("permission-denied"));
            EXPECT_EQ(failure(existing.set({{"n", 2}}, SetOptions::merge())), QStringLiteral("permission-denied"));
            // Deleting comes last so that the attempts before it still meet an existing document.
            EXPECT_EQ(failure(existing.deleteDocument()), QStringLiteral("permission-denied"));
        }
    }
    for (const QString &path : documents) {
        // Comparing the whole map also catches an added field, not just a changed n.
        EXPECT_EQ(Value(value(operatorStore().doc(firmPath(path)).get()).data()), Value(MapValue{{"n", 1}})) << path.toStdString();
        EXPECT_FALSE(value(operatorStore().doc(firmPath(path)).parent().doc(QStringLiteral("fresh")).get()).exists()) << path.toStdString();
    }
}

TEST_P(RefusalByDefault, TheFirmsAppConfigurationIsReadByMembersAndWrittenByNoClient)
{
    const QString path = firmPath(QStringLiteral("app_config/global"));
    for (const Member &member : members) {
        SCOPED_TRACE(member.role);
        const DocumentReference config = member.client->documents().doc(path);
        // Missing first: no client creates it.
        EXPECT_EQ(failure(config.set({{"minimumVersion", "0.0.1"}})), QStringLiteral("permission-denied"));
    }
    succeed(operatorStore().doc(path).set({{"minimumVersion", "1.0.0"}}));
    for (const Member &member : members) {
        SCOPED_TRACE(member.role);
        const DocumentReference config = member.client->documents().doc(path);
        EXPECT_EQ(value(config.get()).get(QStringLiteral("minimumVersion")), Value("1.0.0"));
        EXPECT_EQ(failure(config.update({{"minimumVersion", "0.0.1"}})), QStringLiteral("permission-denied"));
        EXPECT_EQ(failure(config.set({{"minimumVersion", "0.0.1"}}, SetOptions::merge())), QStringLiteral("permission-denied"));
        EXPECT_EQ(failure(config.deleteDocument()), QStringLiteral("permission-denied"));
    }
    // Catches a change made by the last member, after whom no read in the loop follows.
    EXPECT_EQ(Value(value(operatorStore().doc(path).get()).data()), Value(MapValue{{"minimumVersion", "1.0.0"}}));
}

INSTANTIATE_TEST_SUITE_P(Modes, RefusalByDefault, allModes(), modeName);

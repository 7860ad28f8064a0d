/*
 * Checks which Firestore paths a tenant gets and when access to them is denied. FirestoreScope
 * combines two process-wide states, the started back end and the resolved company, into a
 * FirestorePathResolver that builds the paths. The tests set these states separately with
 * startBackEnd() and resolve() to show which one is asked first. active() throws when either is
 * lacking, while tryActive() returns nothing if there is no tenant.
 */
#include "core/firebase/company_context.h"
#include "core/firebase/firebase_bootstrap.h"
#include "core/firebase/firestore_scope.h"
#include "core/stores/local_preferences.h"
#include "core/utils/invalid_argument_error.h"
#include "core/utils/state_error.h"
#include "tests/core/support/task_result.h"
#include "tests/core/support/temporary_back_end.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace core;

namespace {

// The messages are compared in full because both failures are a StateError; only the text tells
// which condition was checked first.
const QString kFirebaseMessage =
    QStringLiteral("Firebase is not initialized. Call FirebaseBootstrap.initialize() first.");
const QString kUnresolvedMessage = QStringLiteral(
    "CompanyContext is not resolved. Authenticate before accessing tenant-scoped Firestore data.");

// The tenant paths over the real back end, reached through its channels.
class FirestoreScopeTest : public ::testing::Test {
protected:
    // Each test starts with no tenant and no back end, and adds the states it needs itself.
    void SetUp() override
    {
        LocalPreferences::resetInstanceForTesting(preferencesDir_.path());
        CompanyContext::resetForTesting();
        FirebaseBootstrap::resetForTesting();
    }
    void TearDown() override
    {
        // The bootstrap is reset while backEnd_ still exists, since members are destroyed only
        // after TearDown. The tenant and the preferences follow, in the reverse order of SetUp.
        FirebaseBootstrap::resetForTesting();
        CompanyContext::resetForTesting();
        LocalPreferences::resetInstanceForTesting();
    }

    void startBackEnd()
    {
        // An initialization that fails may still finish without throwing, so the result has to be
        // checked separately.
        resultOf(FirebaseBootstrap::initialize());
        ASSERT_TRUE(FirebaseBootstrap::isInitialized());
    }

    void resolve(const QString &company, const QString &product = QStringLiteral("modular_tank"))
    {
        resultOf(CompanyContext::instance().resolve(company, product));
    }

    // Runs the call and turns its outcome into text, so one comparison covers both the type and
    // the message. Exceptions other than StateError pass through and fail the test.
    template <class Call>
    static QString stateError(Call call)
    {
        try {
            call();
        } catch (const StateError &error) {
            return error.message();
        }
        // This text differs from both expected messages, so a call that wrongly succeeds shows up
        // clearly in the failure output.
        return QStringLiteral("no error");
    }

    QTemporaryDir preferencesDir_;
    TemporaryBackEnd backEnd_;
};

TEST_F(FirestoreScopeTest, TheLocalOnlyModeFailsBeforeTheTenantIsAsked)
{
    // Neither state is present here, and the Firebase message wins, so active() checks the back
    // end before the tenant.
    EXPECT_EQ(stateError([] { FirestoreScope::active(); }), kFirebaseMessage);
    // tryActive() checks the other way round: without a tenant it returns empty and never
    // complains about the back end.
    EXPECT_FALSE(FirestoreScope::tryActive().has_value()) << "no tenant: nothing to read or write";
    resolve(QStringLiteral("c1"));
    EXPECT_EQ(stateError([] { FirestoreScope::active(); }), kFirebaseMessage);
    // With a tenant there is something to read, so the lacking back end is now an error here too
    // and not an empty result.
    EXPECT_EQ(stateError([] { FirestoreScope::tryActive(); }), kFirebaseMessage);
}

TEST_F(FirestoreScopeTest, WithoutATenantOnlyTheTryingVariantSucceeds)
{
    startBackEnd();
    EXPECT_EQ(stateError([] { FirestoreScope::active(); }), kUnresolvedMessage);
    EXPECT_FALSE(FirestoreScope::tryActive().has_value());

    resolve(QStringLiteral("c1"));
    // Clearing must bring back the same answers as a tenant that was never resolved, even though
    // the back end keeps running.
    resultOf(CompanyContext::instance().clear());
    EXPECT_FALSE(FirestoreScope::tryActive().has_value());
    EXPECT_EQ(stateError([] { FirestoreScope::active(); }), kUnresolvedMessage);
}

TEST_F(FirestoreScopeTest, EveryPathOfTheTenant)
{
    startBackEnd();
    resolve(QStringLiteral("c1"));
    const FirestorePathResolver r = FirestoreScope::active();
    // Firestore paths alternate between collection and document, so a document has an even number
    // of segments. "companies/c1/modular_tank" has three and names a collection; "root" is the
    // document below it that can hold the product's own collections.
    const QString root = QStringLiteral("companies/c1/modular_tank/root");
    // Users, announcements and company-wide settings hang directly below the company and are
    // shared by its products. Offers, orders and the other entries built from root belong to one
    // product, and global_users lies outside any company. The id "t:1" shows that a colon is
    // allowed in a segment.
    const std::pair<QString, QString> paths[] = {
        {r.companyDocument().path(), "companies/c1"},
        {r.usersCollection().path(), "companies/c1/users"},
        {r.activeSessionDocument("u1").path(), "companies/c1/users/u1/active_session/current"},
        {r.sessionEventsCollection("u1").path(), "companies/c1/users/u1/session_events"},
        {r.announcementReadsCollection("u1").path(), "companies/c1/users/u1/announcement_reads"},
        {r.announcementReadDocument("u1", "a9").path(), "companies/c1/users/u1/announcement_reads/a9"},
        {r.notificationInboxCollection("u1").path(), "companies/c1/users/u1/notification_inbox"},
        {r.notificationPreferencesDocument("u1").path(), "companies/c1/users/u1/notification_preferences/global"},
        {r.notificationTokenDocument("u1", "t:1").path(), "companies/c1/users/u1/notification_tokens/t:1"},
        {r.announcementsCollection().path(), "companies/c1/announcements"},
        {r.appConfigDocument().path(), "companies/c1/app_config/global"},
        {r.offerArchiveEmailConfigDocument().path(), "companies/c1/offer_archive_config/settings"},
        {r.offerCompanyProfileDocument().path(), "companies/c1/offer_company_profile/settings"},
        {r.productRootDocument().path(), root},
        {r.organizationSettingsDocument().path(), root + "/organization_settings/global"},
        {r.offersCollection().path(), root + "/offers"},
        {r.discountRequestsCollection().path(), root + "/discount_requests"},
        {r.ordersCollection().path(), root + "/orders"},
        {r.orderRevisionsCollection().path(), root + "/order_revisions"},
        {r.financialRecordsCollection().path(), root + "/financial_records"},
        {r.workOrderCounterDocument().path(), root + "/counters/work_order_number"},
        {r.configuratorTemplatesCollection().path(), root + "/configurator_templates"},
        {r.reportRollupsCollection().path(), root + "/report_rollups"},
        {r.assemblyReservationsCollection().path(), root + "/assembly_reservations"},
        {r.globalUsersCollection().path(), "global_users"},
        {r.globalUserDocument("auth-7").path(), "global_users/auth-7"},
    };
    for (const auto &[actual, expected] : paths)
        EXPECT_EQ(actual, expected);

    // Another tenant and product: the next resolver follows at once.
    resolve(QStringLiteral("c2"), QStringLiteral("pool"));
    // Both ids changed, and both show in the path: "c2" replaces "c1" and "pool" replaces
    // "modular_tank".
    EXPECT_EQ(FirestoreScope::active().ordersCollection().path(), QStringLiteral("companies/c2/pool/root/orders"));
}

TEST_F(FirestoreScopeTest, IdsThatAreNotOneSegmentAreRefused)
{
    startBackEnd();
    resolve(QStringLiteral("c1"));
    const FirestorePathResolver r = FirestoreScope::active();
    // An id must fill exactly one segment. Pasted in unchecked, "u1/active_session" would add a
    // level and turn the path into a different place, and an empty id would leave a gap.
    for (const char *id : {"", "/", "u1/active_session", ".", ".."}) {
        SCOPED_TRACE(id);
        const QString bad = QString::fromLatin1(id);
        EXPECT_THROW(r.activeSessionDocument(bad), InvalidArgumentError);
        // The user id is valid in this call and the next, so the refusal must come from the second
        // argument.
        EXPECT_THROW(r.announcementReadDocument(QStringLiteral("u1"), bad), InvalidArgumentError);
        EXPECT_THROW(r.notificationTokenDocument(QStringLiteral("u1"), bad), InvalidArgumentError);
        EXPECT_THROW(r.globalUserDocument(bad), InvalidArgumentError);
        // The constructor checks both of its ids itself, so a resolver built without
        // CompanyContext follows the same rule.
        EXPECT_THROW(FirestorePathResolver(backEnd_.core().app()->documents(), bad, QStringLiteral("p")),
                     InvalidArgumentError);
        EXPECT_THROW(FirestorePathResolver(backEnd_.core().app()->documents(), QStringLiteral("c1"), bad),
                     InvalidArgumentError);
    }
}

} // namespace

/*
 * Tests how an account comes to belong to a company: by registering a new firm, by being the first
 * verified account on an empty database, or through a stored record that names the company. Each
 * test creates accounts, runs the service or the controller, then looks at the stored documents,
 * the current user or the name of the failure. The status listener, the migration hook and the
 * company context are reached through static calls, so what one step sets is still there for the
 * next.
 */
#include "core/models/organization_settings.h"
#include "core/models/organization_settings_firestore.h"
#include "core/services/firebase_connectivity_blocked_exception.h"
#include "features/auth/auth_errors.h"
#include "features/auth/controllers/auth_gate_status_reporter.h"
#include "tests/features/auth/accounts_fixture.h"

#include <QDir>

using namespace features;
using namespace features::auth;

namespace accounts {
namespace {

class TenantTest : public AccountsFixture {
protected:
    // Sent mail is counted as .eml files in the outbox directory. A directory that does not exist
    // lists nothing and counts as zero.
    int outboxMessages() const { return int(QDir(settings.outboxDir).entryList({QStringLiteral("*.eml")}, QDir::Files).size()); }
};

TEST_F(TenantTest, RegistrationMakesExactlyOneTenantWithARootManagerAndDefaultSettings)
{
    TenantRegistrationService registration;
    succeed(registration.registerNewTenant(QStringLiteral("  Sales.Team@Firm.test "), QString::fromLatin1(kPassword)));
    const QString uid = auth()->currentUser()->uid;
    EXPECT_EQ(auth()->currentUser()->email, QStringLiteral("sales.team@firm.test"));

    // Stops the test unless there is exactly one company, since the next line takes the first
    // document of the list.
    ASSERT_EQ(count(QStringLiteral("companies")), 1);
    const QString company = valueOf(store->collection(QStringLiteral("companies")).get()).docs().front().id();
    const auto companyDoc = valueOf(store->doc(QStringLiteral("companies/") + company).get());
    EXPECT_EQ(companyDoc.get(QStringLiteral("companyId")).toString(), company);
    EXPECT_TRUE(companyDoc.get(QStringLiteral("bootstrappedAt")).isTimestamp());
    EXPECT_EQ(valueOf(store->doc(QStringLiteral("companies/%1/modular_tank/root").arg(company)).get())
                  .get(QStringLiteral("productId")).toString(), QStringLiteral("modular_tank"));
    const auto orgSettings = valueOf(store->doc(QStringLiteral("companies/%1/modular_tank/root/organization_settings/global").arg(company)).get());
    // The default settings document; only the single volume tier's generated id differs.
    cloud::MapValue expected = OrganizationSettingsFirestore::toFirestore(OrganizationSettings::defaults());
    cloud::MapValue stored = orgSettings.data();
    // Both values are checked before the loop below removes them from the map.
    EXPECT_TRUE(stored.at(QStringLiteral("updatedAt")).isTimestamp());
    EXPECT_EQ(stored.at(QStringLiteral("volumePricingTiers")).toArray().size(), 1u);
    // The write time and the generated tier id cannot be predicted, so their keys leave both maps.
    // Everything else must match the defaults exactly, keys and values alike.
    for (const char *key : {"updatedAt", "volumePricingTiers"}) {
        expected.erase(QString::fromLatin1(key));
        stored.erase(QString::fromLatin1(key));
    }
    EXPECT_TRUE(stored == expected);
    EXPECT_EQ(stored.at(QStringLiteral("productionStages")).toArray().size(), 8u);

    ASSERT_EQ(count(QStringLiteral("companies/%1/users").arg(company)), 1);
    const AppUser founder = AppUser::fromFirestore(valueOf(store->doc(QStringLiteral("companies/%1/users/%2").arg(company, uid)).get()).data());
    // The display name is built from the part of the address before the @: sales.team becomes
    // "Sales Team".
    EXPECT_EQ(founder.name(), QStringLiteral("Sales Team"));
    EXPECT_EQ(founder.email(), QStringLiteral("sales.team@firm.test"));
    EXPECT_TRUE(founder.isRoot() && founder.isManager() && founder.hasAllPermissions() && !founder.mustChangePassword());

    const GlobalUser record = GlobalUser::fromFirestore(uid, valueOf(store->doc(QStringLiteral("global_users/") + uid).get()).data());
    EXPECT_EQ(record, GlobalUser(uid, company, QStringLiteral("sales.team@firm.test"), QStringLiteral("modular_tank"), true, true));
    EXPECT_EQ(outboxMessages(), 1); // the verification e-mail

    // The same address again fails at the account and writes nothing.
    QCoro::waitFor(auth()->signOut());
    // The password differs from the first one, so the refusal rests on the address alone. It must
    // come before any company or global record is written, which the unchanged counts confirm.
    EXPECT_EQ(failureText(registration.registerNewTenant(QStringLiteral("sales.team@firm.test"), QStringLiteral("other-pass"))),
              QStringLiteral("email-already-in-use"));
    EXPECT_EQ(count(QStringLiteral("companies")), 1);
    EXPECT_EQ(count(QStringLiteral("global_users")), 1);
}

// Registration writes in several places, so a failure halfway must undo the earlier steps: no
// company, no global record and nobody signed in.
TEST_F(TenantTest, ARegistrationThatFailsAfterTheAccountExistsTakesEverythingBack)
{
    // The network goes after the account is made: the firm's write is refused by the
    // connectivity guard.
    network->unplug();

    TenantRegistrationService registration;
    const std::exception_ptr failure = failureOf(registration.registerNewTenant(QStringLiteral("new@firm.test"), QString::fromLatin1(kPassword)));
    // Rethrowing lets the catch clauses sort the failure by type. The empty clause is the expected
    // outcome, and anything else is reported with its description.
    try {
        std::rethrow_exception(failure);
    } catch (const FirebaseConnectivityBlockedException &) {
    } catch (...) {
        ADD_FAILURE() << "unexpected failure: " << describe(failure).toStdString();
    }
    EXPECT_EQ(count(QStringLiteral("companies")), 0);
    EXPECT_EQ(count(QStringLiteral("global_users")), 0);
    EXPECT_FALSE(auth()->currentUser().has_value());

    // The address is free again.
    network->plugIn();
    // Succeeds only if the account itself was removed as well; a leftover one would answer
    // email-already-in-use, as in the test above.
    succeed(registration.registerNewTenant(QStringLiteral("new@firm.test"), QString::fromLatin1(kPassword)));
    EXPECT_EQ(count(QStringLiteral("companies")), 1);
}

TEST_F(TenantTest, OnAnEmptyDatabaseTheFirstVerifiedAccountBecomesRootOfTheOnlyTenant)
{
    // The order of the sign-ins carries this test. The unverified account tries while the database
    // is empty, the first verified one then takes it, and the second finds a company already
    // there.
    createAccount(QStringLiteral("unproven@firm.test"), /*verified*/ false);
    createAccount(QStringLiteral("first@firm.test"));
    createAccount(QStringLiteral("second@firm.test"));

    // An address nobody has verified claims nothing, not even on an empty database.
    const std::exception_ptr refused = failureOf(controller().signIn(QStringLiteral("unproven@firm.test"), QString::fromLatin1(kPassword)));
    EXPECT_EQ(describe(refused), QStringLiteral("AuthUserNotRegisteredException"));
    EXPECT_EQ(count(QStringLiteral("companies")), 0);

    QStringList reported;
    // The listener writes into a local list by reference, so it is cleared straight after the
    // sign-in it observes.
    AuthGateStatusReporter::setListener([&](const QString &key) { reported << key; });
    succeed(controller().signIn(QStringLiteral("first@firm.test"), QString::fromLatin1(kPassword)));
    AuthGateStatusReporter::clearListener();
    // The keys show the path taken: no record is found for the account, no legacy data matches it,
    // so a workspace is activated and then the profile is loaded.
    EXPECT_EQ(reported, QStringList({"auth_gate_looking_up_account", "auth_gate_matching_legacy_account",
                                     "auth_gate_activating_workspace", "auth_gate_loading_user_profile"}));
    ASSERT_TRUE(controller().currentUser().has_value());
    EXPECT_TRUE(controller().currentUser()->isRoot() && controller().currentUser()->isManager());
    EXPECT_EQ(controller().currentUser()->name(), QStringLiteral("First"));
    EXPECT_EQ(count(QStringLiteral("companies")), 1);
    EXPECT_TRUE(valueOf(store->doc(QStringLiteral("companies/%1/modular_tank/root/organization_settings/global")
                                       .arg(CompanyContext::instance().companyId())).get()).exists());
    succeed(controller().signOut());

    // This account is verified too, so what refuses it is the company that now exists.
    EXPECT_EQ(describe(failureOf(controller().signIn(QStringLiteral("second@firm.test"), QString::fromLatin1(kPassword)))),
              QStringLiteral("AuthUserNotRegisteredException"));
    EXPECT_EQ(count(QStringLiteral("companies")), 1);
}

TEST_F(TenantTest, ResolutionOrder)
{
    const auto [company, founder] = registerFirm(QStringLiteral("owner@firm.test"));
    const QString active = addStaff(company, QStringLiteral("clerk@firm.test"));
    const QString off = addStaff(company, QStringLiteral("off@firm.test"), {}, /*active*/ false);
    const QString blank = createAccount(QStringLiteral("blank@firm.test"));
    // The record exists but its company id is empty, which sets up the last sign-in below.
    succeed(store->doc(QStringLiteral("global_users/") + blank).set({{"companyId", ""}, {"email", "blank@firm.test"}}));

    QStringList migrated;
    bool complete = false;
    // The first function says whether a company's data is already migrated, the second does the
    // work. Here the work is just noting the id, and the flag lets the test choose the answer. The
    // coroutine takes the id by value, so it owns its copy while it runs.
    TenantResolverService::setLegacyMigration(TenantResolverService::LegacyMigration{
        [&](const QString &) { return complete; },
        [&](QString companyId) -> QCoro::Task<void> {
            migrated << companyId;
            co_return;
        }});
    // Returns the failure's name, or an empty text on success. Signing out does not clear the
    // company context, so the checks after a call can still read the company that was selected.
    const auto resolveAs = [&](const QString &email) {
        valueOf(auth()->signInWithEmailAndPassword(email, QString::fromLatin1(kPassword)));
        TenantResolverService resolver;
        const QString failure = failureText(resolver.resolveForAuthenticatedUser(auth()->currentUser()->uid, email));
        QCoro::waitFor(auth()->signOut());
        return failure;
    };

    // A record naming a company selects it, after bringing its data to the current layout.
    EXPECT_EQ(resolveAs(QStringLiteral("clerk@firm.test")), QString());
    EXPECT_EQ(CompanyContext::instance().companyId(), company);
    EXPECT_EQ(migrated, QStringList({company}));
    // Once the hook reports completion, the same sign-in selects the company without a second
    // migration, so the list stays at one entry.
    complete = true;
    EXPECT_EQ(resolveAs(QStringLiteral("clerk@firm.test")), QString());
    EXPECT_EQ(migrated.size(), 1);

    // A deactivated account is refused before any migration runs.
    complete = false;
    // The clerk's company is still selected from before. Without this, the check that nothing is
    // resolved would see the old choice.
    succeed(CompanyContext::instance().clear());
    EXPECT_EQ(resolveAs(QStringLiteral("off@firm.test")), QStringLiteral("UserInactiveException"));
    EXPECT_EQ(migrated.size(), 1);
    EXPECT_FALSE(CompanyContext::instance().isResolved());

    // An empty company id counts as no record: no legacy match, not an empty database.
    EXPECT_EQ(resolveAs(QStringLiteral("blank@firm.test")), QStringLiteral("TenantResolutionException"));
    // A blank address or uid resolves nothing.
    TenantResolverService resolver;
    // One argument is blank at a time and the other belongs to an active member, so each is shown
    // to be required by itself. Spaces count as blank.
    EXPECT_EQ(failureText(resolver.resolveForAuthenticatedUser(active, QStringLiteral("  "))), QStringLiteral("TenantResolutionException"));
    EXPECT_EQ(failureText(resolver.resolveForAuthenticatedUser(QStringLiteral(" "), QStringLiteral("clerk@firm.test"))),
              QStringLiteral("TenantResolutionException"));
    Q_UNUSED(off);
    Q_UNUSED(founder);
}

} // namespace
} // namespace accounts

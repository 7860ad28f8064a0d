/*
 * Checks that making an account for someone else leaves the caller's own sign-in alone, and that a
 * made account belongs to no firm until a manager of that firm writes its records. The service
 * creates accounts on a second app with its own sign-in, so the tests watch two sign-in states
 * side by side. The usual path is to sign in on the main app, provision an account, then try the
 * two binding writes as the signed-in user.
 */
#include "cloud/backend/firebase_options.h"
#include "core/firebase/firebase_service.h"
#include "features/auth/services/user_provisioning_service.h"
#include "tests/features/auth/accounts_fixture.h"

using namespace core;

namespace accounts {
namespace {

const QString kDenied = QStringLiteral("permission-denied");
const QString kProvisioningApp = QString::fromLatin1(UserProvisioningService::kAppName);

// A manager and a staff member of firm A, and the founder of firm B.
class UserProvisioningTest : public AccountsFixture {
protected:
    void SetUp() override
    {
        AccountsFixture::SetUp();
        std::tie(firmA, ownerA) = registerFirm(QStringLiteral("owner@a.test"));
        std::tie(firmB, ownerB) = registerFirm(QStringLiteral("owner@b.test"));
        clerk = addStaff(firmA, QStringLiteral("clerk@a.test"), {{"createQuotes", true}});
    }

    // Fits only the accounts made in SetUp, which share kPassword; a provisioned account has its
    // own password and must sign in directly.
    void signInAs(const QString &email) { valueOf(auth()->signInWithEmailAndPassword(email, QString::fromLatin1(kPassword))); }
    // Reads and writes made here are judged as the signed-in user, unlike those made through the
    // fixture's store.
    static cloud::DocumentStore client() { return FirebaseService::instance().firestore(); }
    static QString provision(const QString &email, const QString &password)
    {
        return valueOf(UserProvisioningService::instance().createAuthAccount(email, password));
    }

    // What user administration stores once the account exists, written as the signed-in user:
    // the failures of the user record and of the global record, empty when written.
    QStringList bindToFirm(const QString &firm, const QString &uid, const QString &email)
    {
        const cloud::MapValue user = AppUser(uid, QStringLiteral("New Staff"), email).withMustChangePassword(true).toFirestore();
        const cloud::MapValue global{{"companyId", firm}, {"email", email}, {"productId", "modular_tank"}, {"isActive", true}};
        // Braced elements run in order, and a refused user record does not stop the second write,
        // so each refusal is seen separately.
        return {failureText(client().doc(QStringLiteral("companies/%1/users/%2").arg(firm, uid)).set(user)),
                failureText(client().doc(QStringLiteral("global_users/") + uid).set(global))};
    }

    std::shared_ptr<cloud::AccountClient> provisioningAuth() const { return core->app(kProvisioningApp)->auth(); }

    QString firmA, ownerA, firmB, ownerB, clerk;
};

TEST_F(UserProvisioningTest, AManagerProvisionsTwoAccountsInARowAndStaysSignedInAsThemself)
{
    signInAs(QStringLiteral("owner@a.test"));
    // Taken before any provisioning, so the comparison below can show that the session was not
    // replaced by a new sign-in of the same account, which a uid check alone would miss.
    const QString token = valueOf(auth()->getIdToken());

    const QString first = provision(QStringLiteral("  first@a.test \n"), QStringLiteral(" pass-1 "));
    // In Firebase, creating an account also signs it in on the app used, so this has to be checked
    // after each creation.
    EXPECT_FALSE(provisioningAuth()->currentUser().has_value());
    const QString second = provision(QStringLiteral("second@a.test"), QStringLiteral("pass-22"));
    EXPECT_FALSE(provisioningAuth()->currentUser().has_value());
    EXPECT_FALSE(first.isEmpty());
    EXPECT_NE(first, second);
    // One provisioning app, reused.
    EXPECT_EQ(core->apps().size(), 2);

    // The manager's own sign-in is the one it was: same account, same token, still the caller.
    ASSERT_TRUE(auth()->currentUser().has_value());
    EXPECT_EQ(auth()->currentUser()->uid, ownerA);
    EXPECT_EQ(valueOf(auth()->getIdToken()), token);
    EXPECT_EQ(bindToFirm(firmA, first, QStringLiteral("first@a.test")), QStringList({QString(), QString()}));
    EXPECT_EQ(bindToFirm(firmA, second, QStringLiteral("second@a.test")), QStringList({QString(), QString()}));

    // The address was trimmed, the password kept as typed.
    const auto account = cloud::AuthStore::open(settings.databasePath)->accountByEmail(QStringLiteral("first@a.test"));
    ASSERT_TRUE(account.has_value());
    EXPECT_EQ(account->uid, first);
    // Without its spaces the password must fail; had it been trimmed before storing, this sign-in
    // would go through.
    EXPECT_EQ(failureText(provisioningAuth()->signInWithEmailAndPassword(QStringLiteral("first@a.test"), QStringLiteral("pass-1"))),
              QStringLiteral("invalid-credential"));
    valueOf(provisioningAuth()->signInWithEmailAndPassword(QStringLiteral("first@a.test"), QStringLiteral(" pass-1 ")));
    succeed(provisioningAuth()->signOut());
}

TEST_F(UserProvisioningTest, TheBackEndRefusesToBindAnAccountToAFirmForAnyoneButItsManagers)
{
    signInAs(QStringLiteral("clerk@a.test"));
    // Creating the account works even for a clerk: the limit sits on the binding writes, not on
    // the account. The unbound account then plays the outsider at the end of the test.
    const QString sneak = provision(QStringLiteral("sneak@a.test"), QStringLiteral("pass-33"));
    EXPECT_EQ(bindToFirm(firmA, sneak, QStringLiteral("sneak@a.test")), QStringList({kDenied, kDenied}));
    EXPECT_EQ(auth()->currentUser()->uid, clerk);
    QCoro::waitFor(auth()->signOut());

    // A manager of another firm is no manager of this one.
    signInAs(QStringLiteral("owner@b.test"));
    const QString stray = provision(QStringLiteral("stray@b.test"), QStringLiteral("pass-44"));
    EXPECT_EQ(bindToFirm(firmA, stray, QStringLiteral("stray@b.test")), QStringList({kDenied, kDenied}));
    QCoro::waitFor(auth()->signOut());

    // The unbound account reaches nothing of the firm, nor binds itself to it.
    valueOf(auth()->signInWithEmailAndPassword(QStringLiteral("sneak@a.test"), QStringLiteral("pass-33")));
    EXPECT_EQ(failureText(client().collection(QStringLiteral("companies/%1/users").arg(firmA)).get()), kDenied);
    EXPECT_EQ(bindToFirm(firmA, sneak, QStringLiteral("sneak@a.test")), QStringList({kDenied, kDenied}));
    // Read through the fixture's store, since the signed-in client would be refused and could not
    // tell a missing record from a hidden one.
    EXPECT_FALSE(valueOf(store->doc(QStringLiteral("global_users/") + sneak).get()).exists());
    EXPECT_FALSE(valueOf(store->doc(QStringLiteral("companies/%1/users/%2").arg(firmA, sneak)).get()).exists());
}

TEST_F(UserProvisioningTest, BackEndFailuresPassUnchangedAndLeaveTheProvisioningAppSignedOut)
{
    signInAs(QStringLiteral("owner@a.test"));
    // Each row spoils one thing: the first address is already taken by the clerk from SetUp, the
    // second password has only five characters, the third address is malformed.
    const struct {
        const char *email;
        const char *password;
        const char *failure;
    } cases[] = {
        {"clerk@a.test", "pass-55", "email-already-in-use"},
        {"new@a.test", "short", "weak-password"},
        {"not an address", "pass-55", "invalid-email"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(failureText(UserProvisioningService::instance().createAuthAccount(QString::fromLatin1(c.email),
                                                                                    QString::fromLatin1(c.password))),
                  QString::fromLatin1(c.failure))
            << c.email;
        EXPECT_FALSE(provisioningAuth()->currentUser().has_value()) << c.email;
    }
    EXPECT_EQ(auth()->currentUser()->uid, ownerA);
    // The failed ones made nothing.
    EXPECT_FALSE(cloud::AuthStore::open(settings.databasePath)->accountByEmail(QStringLiteral("new@a.test")).has_value());
}

TEST(UserProvisioningLocalOnlyTest, WithoutTheBackEndNoAccountIsMade)
{
    // This test has no fixture, and an earlier one in the same process may have initialised the
    // bootstrap, so its state is cleared first; the assertion then stops the test if that did not
    // work.
    FirebaseBootstrap::resetForTesting();
    ASSERT_FALSE(FirebaseBootstrap::isInitialized());
    EXPECT_EQ(failureText(UserProvisioningService::instance().createAuthAccount(QStringLiteral("a@b.test"), QStringLiteral("pass-66"))),
              QStringLiteral("UserProvisioningUnavailableException"));
}

} // namespace
} // namespace accounts

/*
 * Exercises the life of named apps on one back end: starting, looking up, deleting and restarting
 * them, and the failures that stop a start. An app has its own account client and document store,
 * so a second app can create accounts while the first keeps its signed-in user. Tests build a core
 * from the current settings with makeCore(), start apps on it with initializeApp(), and reach
 * accounts and documents through the app they get back.
 */
#include "tests/cloud/auth_test_support.h"

#include "cloud/backend/account_client_provider.h"
#include "cloud/backend/back_end.h"
#include "cloud/documents/rule_checks.h"
#include "tests/support/registered_back_end.h"

using authtest::failure;
using authtest::succeed;
using authtest::value;

namespace {

const QString kProvisioning = QStringLiteral("KorvalineUserProvisioning");

class FirebaseAppTest : public authtest::AuthFixture {
protected:
    // Builds a back end with the test rules but starts no app. Settings are passed here, so a test
    // that needs other settings must change them before the call.
    std::shared_ptr<cloud::BackEnd> makeCore(
        std::shared_ptr<authtest::MemoryPersistence> device = {})
    {
        auto core = std::make_shared<cloud::BackEnd>(settings);
        testsupport::registerBackEndRules(*core);
        // A given device store serves the default app alone; other names get a null store. That is
        // what lets a restart bring back the default app's user and no one else's.
        if (device)
            core->setAuthPersistenceFactory([device](const QString &name) {
                return name == cloud::BackEndSession::kDefaultName ? device : nullptr;
            });
        return core;
    }

    // Initialised after the base fixture's constructor has filled in settings. Later changes to
    // settings do not rebuild it.
    cloud::FirebaseOptions options = cloud::FirebaseOptions::fromDeploymentSettings(settings);
};

TEST_F(FirebaseAppTest, SecondaryAppCreatesAccountsWithoutTouchingTheSignedInUser)
{
    auto core = makeCore();
    auto defaultApp = value(core->initializeApp(options));
    auto admin = cloud::AccountClientProvider(core).instanceFor();
    const auto adminUser = value(admin->createUserWithEmailAndPassword(
        QStringLiteral("admin@example.com"), QStringLiteral("secret1")));

    auto provisioning = value(core->initializeApp(options, kProvisioning));
    auto staffAuth = provisioning->auth();
    const QString adminRecord = QStringLiteral("global_users/") + adminUser.uid;
    // Two rounds, so the second account is created after a sign-out on the same secondary app, and
    // the admin's sign-in is checked after both.
    for (const char *email : {"first@example.com", "second@example.com"}) {
        const auto staff = value(staffAuth->createUserWithEmailAndPassword(
            QString::fromLatin1(email), QStringLiteral("welcome1")));
        EXPECT_NE(staff.uid, adminUser.uid);
        // Each app's document store asks its own app who is calling.
        EXPECT_EQ(failure(provisioning->documents().doc(adminRecord).get()),
                  QStringLiteral("permission-denied"));
        // The read is allowed for the admin, and value() would report a refusal; the record is
        // merely absent, since the test writes none.
        EXPECT_FALSE(value(defaultApp->documents().doc(adminRecord).get()).exists());
        succeed(staffAuth->signOut());
        ASSERT_TRUE(admin->currentUser());
        EXPECT_EQ(admin->currentUser()->uid, adminUser.uid);
        EXPECT_EQ(admin->currentCaller()->uid, adminUser.uid);
    }
    EXPECT_EQ(core->app(kProvisioning), provisioning);
    EXPECT_EQ(core->apps().size(), 2);

    // The accounts exist for everyone on the database.
    value(makeAuth()->signInWithEmailAndPassword(QStringLiteral("second@example.com"),
                                                 QStringLiteral("welcome1")));
}

TEST_F(FirebaseAppTest, AppsAreNamedOnceAndCanBeDeleted)
{
    auto core = makeCore();
    // The lookup sits inside a coroutine so that its exception ends up in a task, where failure()
    // can turn it into a code.
    EXPECT_EQ(failure([](auto c) -> QCoro::Task<void> { c->app(); co_return; }(core)),
              QStringLiteral("no-app"));
    auto first = value(core->initializeApp(options));
    EXPECT_EQ(failure(core->initializeApp(options)), QStringLiteral("duplicate-app"));

    core->deleteApp(cloud::BackEndSession::kDefaultName);
    EXPECT_TRUE(first->isDeleted());
    EXPECT_ANY_THROW(first->auth());
    auto second = value(core->initializeApp(options));
    // The deleted app is still held by first, so the new one cannot reuse its address and the
    // pointers differ only if a new app was made.
    EXPECT_NE(second, first);
}

// Rules that cannot tell a member of a firm from a stranger never serve: the embedded back end
// does not start while the features' rules come without a member model.
TEST_F(FirebaseAppTest, RulesWithoutAMemberModelStopTheStart)
{
    // Built by hand, because makeCore() would register the test rules as well.
    auto core = std::make_shared<cloud::BackEnd>(settings);
    core->backEnd().rules().add(cloud::AccessRuleSet::Rule{QStringLiteral("companies/{c}"), cloud::RuleChecks::memberRead, {}, {}, {}, {}});
    EXPECT_EQ(failure(core->initializeApp(options)), QStringLiteral("failed-precondition"));
}

TEST_F(FirebaseAppTest, AnEngineThatCannotBeReachedFailsNamingTheDatabase)
{
    QFile blocker(dir.filePath(QStringLiteral("not-a-folder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    settings.databasePath = dir.filePath(QStringLiteral("not-a-folder/korvaline.sqlite3"));
    auto core = makeCore();
    // Keeps the whole exception: failure() returns the code alone, and the plugin and message are
    // checked here too.
    std::optional<cloud::BackEndException> error;
    QCoro::waitFor([](std::shared_ptr<cloud::BackEnd> c, cloud::FirebaseOptions o,
                      std::optional<cloud::BackEndException> &out) -> QCoro::Task<void> {
        try {
            co_await c->initializeApp(o);
        } catch (const cloud::BackEndException &e) {
            out = e;
        }
    }(core, options, error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->plugin(), QStringLiteral("back_end"));
    EXPECT_EQ(error->code(), QStringLiteral("unavailable"));
    EXPECT_TRUE(error->message().contains(settings.databasePath));
    EXPECT_TRUE(core->apps().isEmpty());

    // The path is made usable again so that the blocked folder cannot be the cause of the second
    // failure.
    settings.databasePath = dir.filePath(QStringLiteral("korvaline.sqlite3"));
    settings.backendEngine = QStringLiteral("postgresql");
    EXPECT_EQ(failure(makeCore()->initializeApp(options)), QStringLiteral("unavailable"));
}

TEST_F(FirebaseAppTest, DefaultAppComesBackSignedInAfterARestart)
{
    // Lives outside the block below, so the stored token survives the first core as it would
    // survive a process.
    auto device = std::make_shared<authtest::MemoryPersistence>();
    {
        auto core = makeCore(device);
        auto app = value(core->initializeApp(options));
        value(app->auth()->createUserWithEmailAndPassword(QStringLiteral("ada@example.com"),
                                                          QStringLiteral("secret1")));
        auto provisioning = value(core->initializeApp(options, kProvisioning));
        value(provisioning->auth()->createUserWithEmailAndPassword(
            QStringLiteral("staff@example.com"), QStringLiteral("welcome1")));
    }
    auto core = makeCore(device);
    auto app = value(core->initializeApp(options));
    ASSERT_TRUE(app->auth()->currentUser());
    EXPECT_EQ(app->auth()->currentUser()->email, QStringLiteral("ada@example.com"));
    auto provisioning = value(core->initializeApp(options, kProvisioning));
    // The staff sign-in from the first run was given no device store, so nothing brings it back.
    EXPECT_FALSE(provisioning->auth()->currentUser());
}

} // namespace

/*
 * Tests how the back end, the signed-in session and stored secrets behave behind the engine's
 * channels. One test registers four plugins on an engine and looks their objects up by channel
 * name. The session tests pass a sign-in from one authentication client to the next through a
 * secure store on a shared file, and the storage tests then drive that store directly with a full
 * disk or a keyring that cannot be used. Tests that need the file store, or fake a keyring, skip
 * themselves when a real session keyring is reachable. The assertions at the end run at compile
 * time and fix which operations the client and operator types offer.
 */
#include "tests/cloud/auth_test_support.h"

#include "cloud/backend/account_client_provider.h"
#include "cloud/backend/back_end.h"
#include "cloud/backend/document_store_provider.h"
#include "cloud/backend/functions_provider.h"
#include "engine/engine.h"
#include "plugins/api/channel_names.h"
#include "plugins/cloud_firestore/cloud_firestore_plugin.h"
#include "plugins/cloud_functions/cloud_functions_plugin.h"
#include "plugins/firebase_auth/firebase_auth_plugin.h"
#include "plugins/firebase_auth/secure_store_auth_persistence.h"
#include "plugins/firebase_core/firebase_core_plugin.h"
#include "plugins/secure_storage/secure_storage.h"
#include "tests/support/file_size_limit.h"

#include <QWidget>

using authtest::succeed;
using authtest::value;

namespace {

QString name(const char *channel)
{
    return QString::fromLatin1(channel);
}

TEST(BackendPluginsTest, EachPluginServesItsChannel)
{
    // Declared before the engine, which takes its address, so it is destroyed after the engine.
    QWidget view;
    engine::Engine engine(engine::EngineProject{}, &view);
    RegisterCloudFirestorePlugin(engine.registrarForPlugin(QStringLiteral("CloudFirestorePlugin")));
    RegisterCloudFunctionsPlugin(engine.registrarForPlugin(QStringLiteral("CloudFunctionsPlugin")));
    RegisterFirebaseAuthPlugin(engine.registrarForPlugin(QStringLiteral("FirebaseAuthPlugin")));
    RegisterFirebaseCorePlugin(engine.registrarForPlugin(QStringLiteral("FirebaseCorePlugin")));

    auto &channels = engine.channels();
    // The core channel must hand out the same object as BackEnd::shared(), so equality is checked
    // here; the other three only need a non-null object of the requested type.
    EXPECT_EQ(channels.lookup<cloud::BackEnd>(name(plugins::channels::kFirebaseCore)),
              cloud::BackEnd::shared());
    EXPECT_TRUE(channels.lookup<cloud::AccountClientProvider>(name(plugins::channels::kFirebaseAuth)));
    EXPECT_TRUE(channels.lookup<cloud::DocumentStoreProvider>(name(plugins::channels::kCloudFirestore)));
    EXPECT_TRUE(channels.lookup<cloud::FunctionsProvider>(name(plugins::channels::kCloudFunctions)));
    channels.clear();
}

// The refresh token goes through the device's secure store (here its owner-only file), so a new
// process on the same database and the same store starts signed in.
class SecureStoreSessionTest : public authtest::AuthFixture {
protected:
    // Each call builds a new registry and a new SecureStorage over the same secure.json. Two calls
    // therefore share nothing in memory, and whatever the second one finds must have come from the
    // file.
    std::shared_ptr<cloud::AuthPersistence> deviceStore()
    {
        auto channels = std::make_shared<engine::ChannelRegistry>();
        channels->serve<plugins::SecureStorageChannel>(
            name(plugins::channels::kSecureStorage),
            std::make_shared<plugins::SecureStorage>(
                QStringLiteral("korvaline-tests"), dir.filePath(QStringLiteral("secure.json"))));
        // The persistence is built from *channels rather than the shared pointer, so the fixture
        // keeps the registry alive for as long as the test runs.
        registries_.push_back(channels);
        return std::make_shared<plugins::SecureStoreAuthPersistence>(*channels);
    }

    std::vector<std::shared_ptr<engine::ChannelRegistry>> registries_;
};

TEST_F(SecureStoreSessionTest, SignInSurvivesARestartThroughTheSecureStore)
{
    if (plugins::SecureStorage::keyringReachable())
        GTEST_SKIP() << "a session keyring is running; this test covers the file store";
    {
        // The block destroys this client without signing out, as a process exit would, so the
        // session has to be picked up from storage.
        auto first = makeAuth(deviceStore());
        value(first->createUserWithEmailAndPassword(QStringLiteral("ada@example.com"),
                                                    QStringLiteral("secret1")));
    }
    QFile file(dir.filePath(QStringLiteral("secure.json")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Finding the persistence's key in the file shows that the session went through the secure
    // store; the stored value itself is not compared.
    EXPECT_TRUE(file.readAll().contains(plugins::SecureStoreAuthPersistence::kKey.toUtf8()));
    file.close();

    auto second = makeAuth(deviceStore());
    succeed(second->restoreSession());
    ASSERT_TRUE(second->currentUser());
    EXPECT_EQ(second->currentUser()->email, QStringLiteral("ada@example.com"));
    // Signing out has to clear the persisted session too, not just this client's memory: the third
    // client restores without an error and still has no user.
    succeed(second->signOut());

    auto third = makeAuth(deviceStore());
    succeed(third->restoreSession());
    EXPECT_FALSE(third->currentUser());
}

TEST_F(SecureStoreSessionTest, WithoutASecureStoreTheSignInStillWorks)
{
    // Nothing serves the secure storage channel here, yet creating the account and signing out
    // must both succeed. The registry is declared before the client so that it outlives it.
    engine::ChannelRegistry empty;
    auto auth = makeAuth(std::make_shared<plugins::SecureStoreAuthPersistence>(empty));
    value(auth->createUserWithEmailAndPassword(QStringLiteral("ada@example.com"),
                                               QStringLiteral("secret1")));
    EXPECT_TRUE(auth->currentUser());
    succeed(auth->signOut());
}

TEST(SecureStorageFileTest, AFullDiskKeepsTheStoredSecrets)
{
    if (plugins::SecureStorage::keyringReachable())
        GTEST_SKIP() << "a session keyring is running; this test covers the file store";
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("secure.json"));
    plugins::SecureStorage store(QStringLiteral("korvaline-tests"), file);
    succeed(store.write(QStringLiteral("refresh"), QStringLiteral("kept-token")));
    {
        // The limit leaves 32 bytes above the file's present size. A file of 80 bytes would be
        // capped at 112, so a value of 4096 characters cannot fit and the write has to report a
        // failure.
        testsupport::FileSizeLimit disk(QFileInfo(file).size() + 32);
        EXPECT_FALSE(authtest::failure(store.write(QStringLiteral("big"), QString(4096, QLatin1Char('b')))).isEmpty());
    }
    // A second store on the same path has to read from disk, so values cached in the first cannot
    // hide a damaged file. The key whose write failed reads as a success with no value, not as an
    // error.
    plugins::SecureStorage again(QStringLiteral("korvaline-tests"), file);
    EXPECT_EQ(value(again.read(QStringLiteral("refresh"))), std::optional<QString>(QStringLiteral("kept-token")));
    EXPECT_EQ(value(again.read(QStringLiteral("big"))), std::nullopt);
}

// A session bus address for the test's length, so the store goes to the keyring first.
class SessionBusAddress {
public:
    // The old address is saved in the initialiser list, before the body overwrites it. The
    // variable belongs to the whole process, so the change is visible beyond this object until the
    // destructor runs.
    explicit SessionBusAddress(const QByteArray &address)
        : saved_(qgetenv("DBUS_SESSION_BUS_ADDRESS"))
    {
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    }
    ~SessionBusAddress()
    {
        // qgetenv gives an empty array for an unset variable as well as an empty one, and both end
        // up unset again.
        if (saved_.isEmpty())
            qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        else
            qputenv("DBUS_SESSION_BUS_ADDRESS", saved_);
    }

private:
    QByteArray saved_;
};

// A broken installation without the keyring's library fails each call and leaves the file alone:
// answering from the file would hide what the keyring holds.
TEST(SecureStorageFileTest, WithoutTheKeyringLibraryARunningKeyringFailsEveryCall)
{
    if (plugins::SecureStorage::keyringReachable())
        GTEST_SKIP() << "a session keyring is running; this test fakes one";
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("secure.json"));
    // Written before the fake bus address is set, so it lands in the file and serves as the value
    // that must survive the failing calls below.
    succeed(plugins::SecureStorage(QStringLiteral("korvaline-tests"), file)
                .write(QStringLiteral("refresh"), QStringLiteral("file-token")));

    {
        const SessionBusAddress bus("unix:path=/nonexistent/korvaline-test-bus");
        plugins::SecureStorage store(QStringLiteral("korvaline-tests"), file,
                                     QByteArrayLiteral("libkorvaline_keychain_store_missing.so"));
        // If the store were already on its fallback, the calls below would reach the file and
        // prove nothing about the keyring.
        ASSERT_FALSE(store.usingFallback());
        EXPECT_EQ(authtest::failure(store.read(QStringLiteral("refresh"))),
                  "unexpected: Secure storage read failed");
        EXPECT_EQ(authtest::failure(store.write(QStringLiteral("refresh"), QStringLiteral("new"))),
                  "unexpected: Secure storage write failed");
        EXPECT_EQ(authtest::failure(store.remove(QStringLiteral("refresh"))),
                  "unexpected: Secure storage delete failed");
        // Three failed calls must not switch the store to the file, unlike a keyring that gives no
        // answer, which does so in the next test.
        EXPECT_FALSE(store.usingFallback());
    }
    // The fake address is gone once the block ends, so this store reads the file. Getting
    // "file-token" back shows that neither the write of "new" nor the removal touched it.
    plugins::SecureStorage fileOnly(QStringLiteral("korvaline-tests"), file);
    EXPECT_EQ(value(fileOnly.read(QStringLiteral("refresh"))),
              std::optional<QString>(QStringLiteral("file-token")));
}

// The keyring's jobs run in the library loaded on first use; a keyring that does not answer sends
// the secret to the file, as when no session bus exists at all.
TEST(SecureStorageFileTest, AKeyringThatDoesNotAnswerLeavesTheSecretInTheFile)
{
    if (plugins::SecureStorage::keyringReachable())
        GTEST_SKIP() << "a session keyring is running; this test fakes an unreachable one";
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("secure.json"));
    {
        const SessionBusAddress bus("unix:path=/nonexistent/korvaline-test-bus");
        plugins::SecureStorage store(QStringLiteral("korvaline-tests"), file);
        ASSERT_FALSE(store.usingFallback());
        // This one write succeeds although the keyring gives no answer, and it moves
        // usingFallback() from false to true.
        succeed(store.write(QStringLiteral("refresh"), QStringLiteral("file-token")));
        EXPECT_TRUE(store.usingFallback());
    }
    plugins::SecureStorage fileOnly(QStringLiteral("korvaline-tests"), file);
    EXPECT_EQ(value(fileOnly.read(QStringLiteral("refresh"))),
              std::optional<QString>(QStringLiteral("file-token")));
}

} // namespace

namespace {

// What a client holds is the authentication client the channel hands out. The operator's powers
// are not on it, and the back end the application links has no clock a client could move: these
// checks compile against that very build.
template<class T>
concept CanMintTokens = requires(T &t) { t.createCustomToken(QString()); };
// A requires expression that does not compile makes the concept false instead of stopping the
// build, so a missing member can be asserted.
template<class T>
concept CanSwitchAccounts = requires(T &t) { t.setUserDisabled(QString(), true); };
template<class T>
concept CanMoveTheClock = requires(T &t) { t.setClockForTesting(std::function<qint64()>()); };

static_assert(!CanMintTokens<cloud::AccountClient> && !CanSwitchAccounts<cloud::AccountClient> && !CanMoveTheClock<cloud::AccountClient>);
// A misspelt or renamed method would make the negative checks pass for any type. Requiring the
// same two calls to compile on the operator rules that out for them.
static_assert(CanMintTokens<cloud::AuthOperator> && CanSwitchAccounts<cloud::AuthOperator>, "the checks above look for the right names");
static_assert(!CanMoveTheClock<cloud::AuthOperator>, "the shipped back end has no test clock");
#ifdef KORVALINE_CLOUD_TESTING
#error "the plugin tests must build against the shipped back end"
#endif

} // namespace

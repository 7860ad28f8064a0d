/*
 * Checks that the factory makes a document engine and an account store over one and the same
 * database file, from a deployment's settings or from a bare engine name and location. Each test
 * starts from the fixture's settings, which point into a temporary directory, and varies the
 * engine name or the folder. The first writes through handles made from the settings and reads
 * through handles made from name and path alone. The other two expect an exception and then look
 * at the disk, since a refused open must leave nothing there.
 */
#include "cloud/accounts/account_store.h"
#include "cloud/deployment_settings.h"
#include "cloud/documents/document_engine.h"
#include "cloud/documents/document_snapshot.h"
#include "cloud/documents/document_store.h"
#include "cloud/storage_factory.h"
#include "store_test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using cloud::StorageFactory;
using storetest::succeed;
using storetest::value;

class StorageFactoryTest : public ::testing::Test {
protected:
    cloud::DeploymentSettings deployment(const QString &engine, const QString &file = QStringLiteral("store.db"))
    {
        // The empty process environment keeps variables of the machine that runs the tests out of
        // the settings.
        cloud::DeploymentSettings s = cloud::DeploymentSettings::fromEnvironment(QProcessEnvironment());
        s.backendEngine = engine;
        s.databasePath = dir.filePath(file);
        return s;
    }

    // GoogleTest builds a new fixture for each test, so no test sees a file that another one left.
    QTemporaryDir dir;
};

// The documents and the accounts of one deployment share its store, and a second handle made
// from what the first reports reaches the same documents.
TEST_F(StorageFactoryTest, DeploymentEngineHoldsDocumentsAndAccountsInOneStore)
{
    const cloud::DeploymentSettings s = deployment(QStringLiteral("sqlite"));
    std::unique_ptr<cloud::DocumentEngine> engine = StorageFactory::documentEngine(s);
    EXPECT_EQ(engine->engineName(), QStringLiteral("sqlite"));
    EXPECT_EQ(engine->location(), s.databasePath);

    // The engine is moved into the store here, so its name and location had to be checked before.
    cloud::DocumentStore db = cloud::DocumentStore::openUnchecked(std::move(engine));
    succeed(db.doc(QStringLiteral("notes/n1")).set({{"text", "one"}}));
    EXPECT_EQ(db.storageEngine(), QStringLiteral("sqlite"));

    const std::shared_ptr<cloud::AccountStore> accounts = StorageFactory::accountStore(s);
    cloud::AccountStore::Account account;
    account.uid = QStringLiteral("u1");
    account.email = QStringLiteral("ada@example.com");
    ASSERT_TRUE(accounts->insertAccount(account));

    cloud::DocumentStore again =
        cloud::DocumentStore::openUnchecked(StorageFactory::documentEngine(db.storageEngine(), db.databaseFile()));
    EXPECT_TRUE(value(again.doc(QStringLiteral("notes/n1")).get()).exists());
    ASSERT_TRUE(StorageFactory::accountStore(s.backendEngine, s.databasePath)->accountByUid(QStringLiteral("u1")));
}

// An engine this build lacks fails before anything is written, and the message names it.
TEST_F(StorageFactoryTest, UnknownEngineFailsNamingItAndLeavesNoFile)
{
    for (const QString &engine : {QStringLiteral("postgresql"), QStringLiteral("sqlite3"), QString()}) {
        SCOPED_TRACE(engine.toStdString());
        const cloud::DeploymentSettings s = deployment(engine);
        // Both ways into the factory are wrapped alike, so that one try block holds them to the
        // same code and message.
        const std::vector<std::function<void()>> opens = {
            [&] { StorageFactory::documentEngine(s); },
            [&] { StorageFactory::accountStore(s); },
        };
        for (const auto &open : opens) {
            try {
                open();
                // Reached only when the open did not throw. The failure is recorded without ending
                // the test, so the remaining cases still run.
                ADD_FAILURE() << "opened an unknown engine";
            } catch (const cloud::BackEndException &e) {
                EXPECT_EQ(e.code(), QStringLiteral("unavailable"));
                // The quotes matter for sqlite3: without them the supported name in the message
                // could not be told from the refused one.
                EXPECT_TRUE(e.message().contains(QStringLiteral("\"%1\"").arg(engine))) << e.message().toStdString();
                EXPECT_TRUE(e.message().contains(QStringLiteral("sqlite"))) << e.message().toStdString();
            }
        }
        EXPECT_FALSE(QFileInfo::exists(s.databasePath));
    }
}

// A configured path whose folder is missing is a drive that is not mounted: the deployment's
// settings keep the factory from making the folder even when the caller's options would.
TEST_F(StorageFactoryTest, DeploymentWithoutFolderCreationRefusesAMissingFolder)
{
    // filePath only composes the path, so the folder does not exist when the engine is opened.
    cloud::DeploymentSettings s = deployment(QStringLiteral("sqlite"), QStringLiteral("unmounted/store.db"));
    s.createDatabaseFolder = false;
    try {
        StorageFactory::documentEngine(s);
        ADD_FAILURE() << "made the folder of a configured path";
    } catch (const cloud::StoreFileException &e) {
        EXPECT_EQ(e.problem(), cloud::StoreProblem::folderMissing);
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("unmounted"))));
}

} // namespace

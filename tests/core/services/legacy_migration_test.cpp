/*
 * Covers the one-time copy of an older, shared layout into the tree of the firm that owned it.
 * Each test seeds a temporary store with the old collections, runs the service through migrate()
 * and then reads the new tree and the completion mark, which lives in LocalPreferences rather than
 * in the store. The cases run from batch edges and an interrupted run to a firm that did not own
 * the data, refused reads and a damaged record. A step that fails keeps the mark away, while
 * refused reads and a foreign firm still get it.
 */
#include "cloud/caller_identity.h"
#include "cloud/documents/document_store.h"
#include "cloud/documents/write_batch.h"
#include "core/services/firestore_legacy_migration_service.h"
#include "core/services/firestore_legacy_migration_state.h"
#include "core/stores/local_preferences.h"
#include "tests/core/support/log_capture.h"
#include "tests/core/support/task_result.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <optional>

using namespace core;

namespace {

using cloud::MapValue;
using cloud::Value;

const QString kRoot = QStringLiteral("companies/company/modular_tank/root");

MapValue fields(const QString &name, qint64 number)
{
    return MapValue{{QStringLiteral("name"), Value(name)}, {QStringLiteral("number"), Value(number)}};
}

// The older layout of one firm in a temporary store, copied through a handle without access
// rules unless a test asks for the rules.
class LegacyMigrationTest : public ::testing::Test {
protected:
    // Points the preferences at an empty directory, so a completion mark from another test cannot
    // make the service skip its work.
    void SetUp() override { LocalPreferences::resetInstanceForTesting(prefsDir_.path()); }
    void TearDown() override { LocalPreferences::resetInstanceForTesting(); }

    QString storeFile() const { return storeDir_.filePath(QStringLiteral("store.db")); }
    // Opened on first use and then shared by seeding, the default migration and the checks;
    // without access rules none of these can be refused.
    cloud::DocumentStore &db()
    {
        if (!db_)
            db_ = cloud::DocumentStore::openUnchecked(storeFile());
        return *db_;
    }

    void put(const QString &path, const MapValue &data) { resultOf(db().doc(path).set(data)); }
    std::optional<MapValue> read(const QString &path)
    {
        const cloud::DocumentSnapshot snapshot = resultOf(db().doc(path).get());
        return snapshot.exists() ? std::optional<MapValue>(snapshot.data()) : std::nullopt;
    }
    int count(const QString &collection) { return resultOf(db().collection(collection).get()).size(); }

    void seedLegacyOffers(int offers)
    {
        // Cut into batches of at most 500 writes: 401 offers fit into one, 1200 would give 500,
        // 500 and 200.
        for (int first = 0; first < offers; first += 500) {
            cloud::WriteBatch batch = db().batch();
            for (int i = first; i < std::min(offers, first + 500); ++i)
                batch.set(db().doc(QStringLiteral("offers/offer-%1").arg(i, 4, 10, QLatin1Char('0'))),
                          fields(QStringLiteral("offer"), i));
            resultOf(batch.commit());
        }
    }

    // Besides the offers, the old layout has a user with sessions below it and one without, so
    // both shapes go through the copy.
    void seedLegacyLayout(int offers)
    {
        seedLegacyOffers(offers);
        put(QStringLiteral("users/u1"), fields(QStringLiteral("ayla"), 1));
        put(QStringLiteral("users/u1/active_session/current"), fields(QStringLiteral("desk"), 1));
        put(QStringLiteral("users/u1/session_events/e1"), fields(QStringLiteral("signed in"), 1));
        put(QStringLiteral("users/u2"), fields(QStringLiteral("deniz"), 2)); // no sessions
        put(QStringLiteral("app_config/global"), fields(QStringLiteral("config"), 1));
        put(QStringLiteral("organization_settings/global"), fields(QStringLiteral("legacy settings"), 1));
        put(QStringLiteral("users/default_user/configs/current_tank"), fields(QStringLiteral("tank"), 3));
    }

    // Builds a new service per call, so no run can lean on what an earlier service object held.
    // Without a handle it uses the unrestricted store.
    void migrate(const QString &companyId, std::optional<cloud::DocumentStore> handle = std::nullopt)
    {
        FirestoreLegacyMigrationService service(handle ? *handle : db());
        resultOf(service.migrateIfNeeded(companyId));
    }

    QTemporaryDir prefsDir_;
    QTemporaryDir storeDir_;
    // Declared after the directories, so it is destroyed before them and the store is released
    // before its folder is deleted.
    std::optional<cloud::DocumentStore> db_;
};

class LegacyMigrationBatchTest : public LegacyMigrationTest, public ::testing::WithParamInterface<int> {};

TEST_P(LegacyMigrationBatchTest, CopiesEveryStepIntoTheOwnersTreeAndLeavesTheLegacyDataAlone)
{
    const int offers = GetParam();
    seedLegacyLayout(offers);
    LogCapture log;

    // The blanks around the id must be trimmed, or the copy would end up under another path and
    // mark than the ones read below.
    migrate(QStringLiteral(" company "));

    EXPECT_EQ(count(kRoot + QStringLiteral("/offers")), offers);
    // Offer 399 is the last one of a full batch of 400; the next check reads the highest id, which
    // is 400 and thus in the second batch when 401 were seeded.
    EXPECT_EQ(read(kRoot + QStringLiteral("/offers/offer-0399")), fields(QStringLiteral("offer"), 399));
    EXPECT_EQ(read(kRoot + QStringLiteral("/offers/offer-%1").arg(offers - 1, 4, 10, QLatin1Char('0'))),
              fields(QStringLiteral("offer"), offers - 1));
    EXPECT_EQ(read(QStringLiteral("companies/company/users/u2")), fields(QStringLiteral("deniz"), 2));
    EXPECT_EQ(read(QStringLiteral("companies/company/users/u1/active_session/current")), fields(QStringLiteral("desk"), 1));
    EXPECT_EQ(read(QStringLiteral("companies/company/users/u1/session_events/e1")), fields(QStringLiteral("signed in"), 1));
    EXPECT_EQ(read(QStringLiteral("companies/company/app_config/global")), fields(QStringLiteral("config"), 1));
    EXPECT_EQ(read(kRoot + QStringLiteral("/organization_settings/global")), fields(QStringLiteral("legacy settings"), 1));
    EXPECT_EQ(read(kRoot + QStringLiteral("/configs/current_tank")), fields(QStringLiteral("tank"), 3));
    EXPECT_EQ(read(QStringLiteral("companies/company"))->at(QStringLiteral("companyId")).toString(), QStringLiteral("company"));
    EXPECT_EQ(count(QStringLiteral("offers")), offers);
    EXPECT_TRUE(FirestoreLegacyMigrationState::isComplete(QStringLiteral("company")));
    EXPECT_EQ(LocalPreferences::instance().getBool(QStringLiteral("legacy_migration_complete_company")), true);
    EXPECT_TRUE(log.captured().isEmpty()) << log.captured().join(u'\n').toStdString();
}

// 400 offers fill the service's batch exactly, 401 leave a single one for the next.
INSTANTIATE_TEST_SUITE_P(BatchEdges, LegacyMigrationBatchTest, ::testing::Values(400, 401));

TEST_F(LegacyMigrationTest, ARunCutShortIsResumedWithoutReplacingWhatTheTenantHolds)
{
    seedLegacyLayout(401);
    // What the first run left behind: the first batch of offers and the users, but not the
    // users' sessions nor anything after; since then the tenant changed one offer and its
    // settings.
    cloud::WriteBatch firstBatch = db().batch();
    for (int i = 0; i < 400; ++i)
        firstBatch.set(db().doc(kRoot + QStringLiteral("/offers/offer-%1").arg(i, 4, 10, QLatin1Char('0'))),
                       fields(QStringLiteral("offer"), i));
    resultOf(firstBatch.commit());
    // Written after the batch, since it has to replace the copy of offer 7 stored there.
    put(kRoot + QStringLiteral("/offers/offer-0007"), fields(QStringLiteral("edited by the tenant"), 7));
    // u1 is present without its sessions: an existing user must not make the copy skip what lies
    // below it.
    put(QStringLiteral("companies/company/users/u1"), fields(QStringLiteral("ayla"), 1));
    put(kRoot + QStringLiteral("/organization_settings/global"), fields(QStringLiteral("tenant settings"), 9));

    migrate(QStringLiteral("company"));

    EXPECT_EQ(count(kRoot + QStringLiteral("/offers")), 401);
    EXPECT_EQ(read(kRoot + QStringLiteral("/offers/offer-0400")), fields(QStringLiteral("offer"), 400));
    EXPECT_EQ(read(kRoot + QStringLiteral("/offers/offer-0007")), fields(QStringLiteral("edited by the tenant"), 7));
    EXPECT_EQ(read(kRoot + QStringLiteral("/organization_settings/global")), fields(QStringLiteral("tenant settings"), 9));
    EXPECT_EQ(read(QStringLiteral("companies/company/users/u1/session_events/e1")), fields(QStringLiteral("signed in"), 1));
    EXPECT_EQ(read(QStringLiteral("companies/company/users/u2")), fields(QStringLiteral("deniz"), 2));
    EXPECT_TRUE(FirestoreLegacyMigrationState::isComplete(QStringLiteral("company")));
}

TEST_F(LegacyMigrationTest, OnlyTheFirmThatOwnedTheOlderLayoutReceivesIt)
{
    seedLegacyLayout(3);
    migrate(QStringLiteral(" acme "));
    // Not even the firm's own document is created, yet the firm is marked complete.
    EXPECT_EQ(read(QStringLiteral("companies/acme")), std::nullopt);
    EXPECT_EQ(count(QStringLiteral("companies/acme/modular_tank/root/offers")), 0);
    EXPECT_EQ(count(QStringLiteral("companies/acme/users")), 0);
    EXPECT_TRUE(FirestoreLegacyMigrationState::isComplete(QStringLiteral("acme")));
    EXPECT_FALSE(FirestoreLegacyMigrationState::isComplete(QStringLiteral("  ")));

    // Done on this device: a later run copies nothing even for the owner.
    LocalPreferences::instance().setBool(QStringLiteral("legacy_migration_complete_company"), true);
    // The owner's tree is still empty and three legacy offers are waiting, so the mark alone holds
    // this run back.
    migrate(QStringLiteral("company"));
    EXPECT_EQ(count(kRoot + QStringLiteral("/offers")), 0);
}

TEST_F(LegacyMigrationTest, ReadsRefusedByTheAccessRulesCopyNothingAndStillComplete)
{
    seedLegacyLayout(3);
    struct NoCaller : cloud::IdentitySource {
        std::optional<cloud::CallerIdentity> currentCaller() const override { return std::nullopt; }
    };
    LogCapture log;
    // A second handle on the same file, this one with access rules and no caller, so its reads are
    // refused; seeding and checks keep using the unrestricted db().
    migrate(QStringLiteral("company"), cloud::DocumentStore::open(storeFile(), std::make_shared<NoCaller>()));

    EXPECT_EQ(count(kRoot + QStringLiteral("/offers")), 0);
    EXPECT_EQ(count(QStringLiteral("companies/company/users")), 0);
    EXPECT_TRUE(FirestoreLegacyMigrationState::isComplete(QStringLiteral("company")));
    EXPECT_TRUE(log.captured().isEmpty()) << log.captured().join(u'\n').toStdString();
}

TEST_F(LegacyMigrationTest, AFailedStepIsLoggedTheOthersRunAndTheCompanyStaysUnmarked)
{
    seedLegacyLayout(3);
    // The legacy app configuration's stored fields are damaged.
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open(storeFile().toUtf8().constData(), &raw), SQLITE_OK);
    // The document id alone would not do: organization_settings also holds a global, and damaging
    // that too would fail two steps.
    ASSERT_EQ(sqlite3_exec(raw,
                           "UPDATE documents SET fields = x'ff00ff' WHERE doc_id = 'global' AND coll = "
                           "(SELECT id FROM collections WHERE path = 'app_config')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // An UPDATE that matches no row still returns SQLITE_OK, so the count is what proves the
    // damage was done.
    EXPECT_EQ(sqlite3_changes(raw), 1);
    sqlite3_close(raw);
    LogCapture log;

    migrate(QStringLiteral("company"));

    ASSERT_EQ(log.captured().size(), 1) << log.captured().join(u'\n').toStdString();
    EXPECT_TRUE(log.captured().first().startsWith(QStringLiteral("Legacy Firestore migration failed during app config: ")));
    EXPECT_EQ(read(QStringLiteral("companies/company/app_config/global")), std::nullopt);
    EXPECT_EQ(count(kRoot + QStringLiteral("/offers")), 3);
    EXPECT_EQ(read(kRoot + QStringLiteral("/configs/current_tank")), fields(QStringLiteral("tank"), 3));
    EXPECT_FALSE(FirestoreLegacyMigrationState::isComplete(QStringLiteral("company")));
}

} // namespace

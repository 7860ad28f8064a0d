/*
 * Checks version comparison, the stored app configuration and the services that use it to block
 * outdated users, seed a missing configuration and remember a dismissed update prompt. The fixture
 * keeps one configuration document: tests prepare and inspect it through another device's handle,
 * while the services reach it through this device's handle. The running version is passed in as a
 * coroutine, so each case can pretend to be another release. Reads can also be made to fail once,
 * to show that a failed read is not taken for a missing document.
 */
#include "cloud/caller_identity.h"
#include "core/models/app_config.h"
#include "core/services/app_config_persistence_service.h"
#include "core/services/app_version_gate_service.h"
#include "core/services/firestore_app_config_service.h"
#include "core/services/soft_update_dismiss_store.h"
#include "core/utils/app_version_compare.h"
#include "tests/core/support/settings_store_fixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

using namespace core;

namespace {

using cloud::MapValue;
using cloud::Value;

TEST(AppVersionCompareTest, ComparesTheFirstThreeNumbersOnly)
{
    struct Case {
        const char *a;
        const char *b;
        bool aAtLeastB;
        bool bAtLeastA;
    };
    // Parts are compared as numbers, so 1.10.0 is above 1.9.9. Missing or non-numeric parts count
    // as 0 (1.x.3 equals 1.0.3), and suffixes and a fourth number are ignored, which makes
    // 2.0.0-rc1 equal to 2.0.0.
    const Case cases[] = {
        {"1.2", "1.2.0", true, true},          {"1.2.3-beta", "1.2.3", true, true},
        {"1.2.3+9", "1.2.3", true, true},      {"1.2.3.4", "1.2.3", true, true},
        {"1.10.0", "1.9.9", true, false},      {"2.0.0-rc1", "2.0.0", true, true},
        {"1.x.3", "1.0.3", true, true},        {"", "0.0.0", true, true},
        {"", "0.0.1", false, true},            {" 2.1 ", "2.1.0", true, true},
        {"1.9.9", "2.0.0", false, true},       {"3", "2.99.99", true, false},
    };
    for (const Case &c : cases) {
        const QString a = QString::fromLatin1(c.a);
        const QString b = QString::fromLatin1(c.b);
        EXPECT_EQ(AppVersionCompare::isAtLeast(a, b), c.aAtLeastB) << c.a << " vs " << c.b;
        EXPECT_EQ(AppVersionCompare::isAtLeast(b, a), c.bAtLeastA) << c.b << " vs " << c.a;
        // a is newer than b exactly when b is not at least a, so equal versions are not newer in
        // either direction.
        EXPECT_EQ(AppVersionCompare::isNewer(a, b), !c.bAtLeastA) << c.a << " newer than " << c.b;
    }
}

TEST(AppConfigTest, WritesTheHighestVersionWithTheEarliestPlatformWinningATie)
{
    // 2.10.0 is the highest minimum because 10 is above 3 as a number. The recommended 2.1 and
    // 2.1.0 are equal, so the ios entry wins the tie and its spelling "2.1" is the one written.
    const AppConfig config({{QStringLiteral("windows"), QStringLiteral("2.3.0")},
                            {QStringLiteral("android"), QStringLiteral("2.10.0")}},
                           {{QStringLiteral("ios"), QStringLiteral("2.1")},
                            {QStringLiteral("windows"), QStringLiteral("2.1.0")}});
    const MapValue data = config.toFirestore();
    EXPECT_EQ(data.at(QStringLiteral("minRequiredVersion")).toString(), QStringLiteral("2.10.0"));
    EXPECT_EQ(data.at(QStringLiteral("recommendedVersion")).toString(), QStringLiteral("2.1"));
    EXPECT_EQ(AppConfig::fromFirestore(data), config);

    // Without any recommended version the recommended pair is not written at all.
    const MapValue minimumOnly = AppConfig::seed(QStringLiteral(" 1.0.0 "), QString()).toFirestore();
    EXPECT_EQ(minimumOnly.count(QStringLiteral("recommendedVersion")), 0u);
    EXPECT_EQ(minimumOnly.count(QStringLiteral("recommendedVersionByPlatform")), 0u);
    // seed() enters the one given version for each of six platforms.
    EXPECT_EQ(minimumOnly.at(QStringLiteral("minRequiredVersionByPlatform")).toMap().size(), 6u);
}

// One tenant "acme" on the back end; the gate and the sync read its app configuration document
// through this device's handle, as the signed-in user would.
class AppVersionGateTest : public SettingsStoreFixture {
protected:
    void SetUp() override
    {
        SettingsStoreFixture::SetUp();
        useBackEnd();
        signIn(QStringLiteral("acme"));
    }

    // The tenant here has to match the one signed in by SetUp(). Every handle uses this same path,
    // so the services, the test's own writes and the refused reads all concern one document.
    cloud::DocumentReference configDocument(const cloud::DocumentStore &db)
    {
        return FirestorePathResolver(db, QStringLiteral("acme"), QStringLiteral("modular_tank")).appConfigDocument();
    }

    FirestoreAppConfigService configService()
    {
        // The service gets a function and not a fixed document, so each lookup can choose its
        // handle. The function captures the fixture, which has to outlive the service.
        return FirestoreAppConfigService([this]() -> std::optional<cloud::DocumentReference> {
            // Reading the flag also clears it, so only the first lookup after setting it is
            // refused. If a service wrote after the failed read, the write would reach the real
            // document and show up in storedConfig().
            if (std::exchange(refuseReads, false)) {
                // The read fails (the same database reached by a caller the access rules turn
                // away); a write after it would go through.
                if (!refusingDb)
                    refusingDb = cloud::DocumentStore::open(storeDir_.filePath(QStringLiteral("store.db")),
                                                                std::make_shared<NoCaller>());
                return configDocument(*refusingDb);
            }
            return configDocument(deviceDb());
        });
    }

    // Going through the other device's handle keeps the preparation apart from the services under
    // test, and it does not use up refuseReads.
    void storeConfig(const MapValue &data) { resultOf(configDocument(otherDeviceDb()).set(data)); }
    std::optional<MapValue> storedConfig()
    {
        const cloud::DocumentSnapshot snapshot = resultOf(configDocument(otherDeviceDb()).get());
        if (!snapshot.exists())
            return std::nullopt;
        MapValue data = snapshot.data();
        // Cases compare the whole map with fixed expected data, so a time of writing must not be
        // part of it. Erasing does nothing if the field is absent.
        data.erase(QStringLiteral("updatedAt"));
        return data;
    }

    bool shouldBlock(const QString &running, bool isRoot)
    {
        // The lambda is a coroutine that reads the version from its own closure, so the gate
        // holding it has to live until the task has finished. resultOf() gets the result while the
        // gate is still in scope.
        AppVersionGateService gate(
            configService(), [running]() -> QCoro::Task<QString> { co_return running; },
            SoftUpdateDismissStore::instance());
        return resultOf(gate.shouldBlockUser(isRoot));
    }

    void sync(const QString &running, bool isRoot)
    {
        // Unlike the gate, this service takes a function that makes the configuration service, not
        // the service itself.
        AppConfigPersistenceService persistence([running]() -> QCoro::Task<QString> { co_return running; },
                                                [this] { return configService(); });
        resultOf(persistence.syncMinRequiredVersionForUser(isRoot));
    }

    // Reports that nobody is signed in, which is what makes the access rules turn the read away.
    struct NoCaller : cloud::IdentitySource {
        std::optional<cloud::CallerIdentity> currentCaller() const override { return std::nullopt; }
    };

    bool refuseReads = false;
    // Opened at the first refused lookup and then kept, so later refused cases in the same test
    // reuse it.
    std::optional<cloud::DocumentStore> refusingDb;
};

MapValue map(std::initializer_list<std::pair<const QString, Value>> entries)
{
    return MapValue(entries);
}

TEST_F(AppVersionGateTest, BlocksOnlyNonRootUsersBelowTheWindowsMinimum)
{
    struct Case {
        const char *name;
        std::optional<MapValue> document; // none: no document at all
        QString running;
        bool isRoot;
        bool blocked;
    };
    const MapValue legacyOnly = map({{QStringLiteral("minRequiredVersion"), Value(QStringLiteral("2.0.0"))}});
    // Once a by-platform map exists the single field no longer counts. Windows is not in the map,
    // so it has no minimum and even 0.5.0 passes.
    const MapValue androidOnly = map(
        {{QStringLiteral("minRequiredVersion"), Value(QStringLiteral("1.0.0"))},
         {QStringLiteral("minRequiredVersionByPlatform"), Value(map({{QStringLiteral("android"), Value(QStringLiteral("3.0.0"))}}))}});
    const MapValue paddedWindows = map({{QStringLiteral("minRequiredVersionByPlatform"),
                                         Value(map({{QStringLiteral("windows"), Value(QStringLiteral("  2.1 "))}}))}});
    const MapValue blankMinimum = map({{QStringLiteral("minRequiredVersion"), Value(QStringLiteral("   "))}});
    const MapValue numericMinimum = map({{QStringLiteral("minRequiredVersion"), Value(qint64(2))}});
    // A minimum that is blank, of the wrong type or absent blocks nobody. An empty running version
    // counts as 0.0.0 and is therefore blocked below 2.0.0, while a root user passes whatever the
    // version.
    const Case cases[] = {
        {"single field below", legacyOnly, QStringLiteral("1.9.9"), false, true},
        {"single field, pre-release of the minimum", legacyOnly, QStringLiteral("2.0.0-rc1"), false, false},
        {"by-platform map without windows wins", androidOnly, QStringLiteral("0.5.0"), false, false},
        {"padded windows entry below", paddedWindows, QStringLiteral("2.0.9"), false, true},
        {"padded windows entry reached", paddedWindows, QStringLiteral("2.1.0"), false, false},
        {"blank minimum", blankMinimum, QStringLiteral("0.0.1"), false, false},
        {"minimum of the wrong type", numericMinimum, QStringLiteral("0.0.1"), false, false},
        {"no document", std::nullopt, QStringLiteral("0.0.1"), false, false},
        {"no product version", legacyOnly, QString(), false, true},
        {"root user far below", legacyOnly, QStringLiteral("0.1.0"), true, false},
    };
    for (const Case &c : cases) {
        // The cases share one store, so the document of the previous case has to go first;
        // otherwise "no document" would still find one.
        resultOf(configDocument(otherDeviceDb()).deleteDocument());
        if (c.document)
            storeConfig(*c.document);
        EXPECT_EQ(shouldBlock(c.running, c.isRoot), c.blocked) << c.name;
    }
}

TEST_F(AppVersionGateTest, SeedsOnlyAConfirmedMissingOrUnusableDocument)
{
    // The expected seed uses the running version 1.4.0 from the sync call below for both the
    // minimum and the recommended version.
    const AppConfig seeded140 = AppConfig::seed(QStringLiteral("1.4.0"), QStringLiteral("1.4.0"));
    const MapValue valid = map({{QStringLiteral("minRequiredVersion"), Value(QStringLiteral("1.2.0"))}});
    const MapValue blank = map({{QStringLiteral("minRequiredVersion"), Value(QString())},
                                {QStringLiteral("note"), Value(QStringLiteral("kept"))}});
    struct Case {
        const char *name;
        std::optional<MapValue> before;
        bool isRoot;
        bool refuseReads;
        std::optional<MapValue> after;
    };
    // Seeding over an unusable document merges into it: the unrelated "note" field has to survive
    // beside the seeded ones.
    MapValue blankSeeded = seeded140.toFirestore();
    blankSeeded.insert_or_assign(QStringLiteral("note"), Value(QStringLiteral("kept")));
    // A valid minimum of 1.2.0 is never raised to the running 1.4.0. Root only fills in
    // recommended versions from the stored minimum, and does not create a missing document.
    const Case cases[] = {
        {"missing, ordinary user seeds", std::nullopt, false, false, seeded140.toFirestore()},
        {"missing, root never seeds", std::nullopt, true, false, std::nullopt},
        {"blank minimum is seeded over", blank, false, false, blankSeeded},
        {"valid document stays for an ordinary user", valid, false, false, valid},
        {"root completes the recommended versions", valid, true, false,
         AppConfig::fromFirestore(valid).backfillRecommendedFromMin().toFirestore()},
        {"a refused read changes nothing", valid, false, true, valid},
        {"a refused read of a missing document writes nothing", std::nullopt, false, true, std::nullopt},
    };
    for (const Case &c : cases) {
        resultOf(configDocument(otherDeviceDb()).deleteDocument());
        if (c.before)
            storeConfig(*c.before);
        // Set in every case, so a flag left over from the case before cannot leak into this one.
        refuseReads = c.refuseReads;
        sync(QStringLiteral("1.4.0"), c.isRoot);
        // An absent document reads as nullopt, so this comparison also tells "nothing was written"
        // from "an empty document was written".
        EXPECT_EQ(storedConfig(), c.after) << c.name;
    }
}

TEST_F(AppVersionGateTest, ADismissedPromptComesBackOnlyForALaterVersion)
{
    SoftUpdateDismissStore &store = SoftUpdateDismissStore::instance();
    EXPECT_TRUE(store.shouldPromptFor(QStringLiteral("2.4.0")));
    // The version is trimmed before it is saved, so the padded text is stored as "2.4.0" and
    // matches the later question.
    resultOf(store.dismissRecommendedVersion(QStringLiteral(" 2.4.0 ")));
    EXPECT_EQ(prefs().getString(QStringLiteral("soft_update_dismissed_recommended_version")), QStringLiteral("2.4.0"));
    EXPECT_FALSE(store.shouldPromptFor(QStringLiteral("2.4.0")));
    // Only a version above the dismissed one prompts again: 2.4.1 does, while 2.4.0 and 2.3.9 do
    // not. Blank text never prompts.
    EXPECT_TRUE(store.shouldPromptFor(QStringLiteral("2.4.1")));
    EXPECT_FALSE(store.shouldPromptFor(QStringLiteral("2.3.9")));
    EXPECT_FALSE(store.shouldPromptFor(QStringLiteral("  ")));

    // The optional prompt is switched off: nothing is offered even for a newer version.
    storeConfig(map({{QStringLiteral("minRequiredVersion"), Value(QStringLiteral("1.0.0"))},
                     {QStringLiteral("recommendedVersion"), Value(QStringLiteral("9.0.0"))}}));
    // The dismissal of 2.4.0 is still in this store, but it cannot explain the empty result,
    // because 9.0.0 is later than both it and the running 1.0.0.
    AppVersionGateService gate(
        configService(), []() -> QCoro::Task<QString> { co_return QStringLiteral("1.0.0"); }, store);
    EXPECT_EQ(resultOf(gate.optionalUpdateRecommendedVersion()), std::nullopt);
}

} // namespace

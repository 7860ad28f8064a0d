/*
 * Follows a firm's organization settings between three places: the settings object in memory, the
 * cache in the preferences and the shared document in the store. A load fills the object from the
 * cache and, when asked, from the document; a save raises the revision and writes the cache and,
 * with a back end in use, the document. Revisions decide whether an incoming document is applied,
 * and one firm must not pick up another firm's cache. Changes from outside are written through a
 * second handle that plays the other device.
 */
#include "tests/core/support/settings_store_fixture.h"

#include "cloud/caller_identity.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

using Service = OrganizationSettingsPersistenceService;
using Keys = OrganizationSettingsFirestore;

QString key(const char *name)
{
    return QString::fromLatin1(name);
}

// Remembers every revision a listener of its own saw on a document, so a test knows when the
// service's listener on the same store has been handed a snapshot.
class DocumentWatcher {
public:
    explicit DocumentWatcher(const cloud::DocumentReference &document)
    {
        registration_ = document.addSnapshotListener([this](const cloud::DocumentSnapshot &snapshot) {
            revisions.append(snapshot.get(QStringLiteral("settingsRevision")).toInteger());
        });
    }
    // The listener has to be gone before revisions is destroyed, because its callback appends to
    // that list.
    ~DocumentWatcher() { registration_.remove(); }

    // Looks through the whole history, since a later snapshot may already have arrived. A revision
    // seen before satisfies the wait at once, so it cannot be used to await a second write with
    // the same number.
    bool waitForRevision(qint64 revision)
    {
        return testsupport::waitUntil([&] { return revisions.contains(revision); });
    }

    QList<qint64> revisions;

private:
    cloud::ListenerRegistration registration_;
};

class OrganizationSettingsPersistenceTest : public SettingsStoreFixture {
protected:
    void loadFromCache() { resultOf(persistence().loadInto(settings(), false)); }
    void loadWithRemote() { resultOf(persistence().loadInto(settings(), true)); }
};

TEST_F(OrganizationSettingsPersistenceTest, OlderCacheWithOnlyTheSingleLimitsBecomesOneTier)
{
    // No tiers are cached, so the two single limits become one tier that starts at 0 m³ with
    // margin 30 and discount 15.
    prefs().setValues({{key(Service::kDefaultProfitabilityKey), 30}, {key(Service::kMaxDiscountRateKey), 15}});
    loadFromCache();
    const QList<VolumePricingTier> tiers = settings().volumePricingTiers();
    ASSERT_EQ(tiers.size(), 1);
    EXPECT_EQ(tiers[0].minVolumeM3(), 0);
    EXPECT_EQ(tiers[0].marginPercent(), 30);
    EXPECT_EQ(tiers[0].maxDiscountPercent(), 15);
    EXPECT_EQ(settings().defaultProfitability(), 30);
    EXPECT_EQ(settings().maxDiscountRate(), 15);
}

TEST_F(OrganizationSettingsPersistenceTest, CacheValuesAreReadKeyByKeyWithTheirFallbacks)
{
    // Three entries in different states: a full one with 650, one that has a key but no value, and
    // a bare number. The first is used, the second gives the default for epdm and the third is
    // passed over.
    QJsonArray prices{defaultBomPriceParameter(QStringLiteral("labor")).copyWith(650.0).toJson(),
                      QJsonObject{{QStringLiteral("key"), QStringLiteral("epdm")}}, 5};
    // A bad entry affects its own setting and not its neighbours: the text 18 where a number
    // belongs gives the fallback 20, while unreadable payment configurations fall back to the
    // older list of names, with 0 for each.
    prefs().setValues({
        {key(Service::kUsdRateKey), 41.2371},
        {key(Service::kMaxDiscountRateKey), 140},
        {key(Service::kKdvRateKey), QStringLiteral("18")},
        {key(Service::kRevisionKey), 6},
        {key(Service::kPaymentTypeConfigsKey), QStringLiteral("{not json")},
        {key(Service::kPaymentTypesKey), QJsonArray{QStringLiteral("Nakit"), QStringLiteral("Çek")}},
        {key(Service::kVolumePricingTiersKey), QStringLiteral("[{\"minVolumeM3\": \"x\"}]")},
        {key(Service::kThicknessRulesKey), QString()},
        {key(Service::kPriceParamsKey), QString::fromUtf8(QJsonDocument(prices).toJson())},
    });
    loadFromCache();
    EXPECT_EQ(settings().usdRate(), 41.24);
    EXPECT_EQ(settings().kdvRate(), 20);
    EXPECT_EQ(persistence().knownRevision(), 6);
    EXPECT_EQ(settings().paymentTypes(),
              (QList<PaymentTypeConfig>{{QStringLiteral("Nakit"), 0}, {QStringLiteral("Çek"), 0}}));
    // Unreadable tiers give the built-in tier, and the older limits follow it (not the cached 140).
    ASSERT_EQ(settings().volumePricingTiers().size(), 1);
    EXPECT_EQ(settings().volumePricingTiers()[0].marginPercent(), 25);
    EXPECT_EQ(settings().maxDiscountRate(), 20);
    EXPECT_EQ(settings().thicknessRules(), ThicknessRules::defaults());
    EXPECT_EQ(settings().priceParams().labor().value(), 650);
    EXPECT_EQ(settings().priceParams().epdm(), defaultBomPriceParameter(QStringLiteral("epdm")));
}

TEST_F(OrganizationSettingsPersistenceTest, LocalOnlyModeNeverTouchesTheBackEnd)
{
    signIn(QStringLiteral("c1"));
    writeFromOtherDevice(QStringLiteral("c1"), withUsdRate(40, 3));
    // useBackEnd() was not called, so asking for the remote side changes nothing: the rate stays
    // at the default 46 although the document says 40.
    loadWithRemote();
    EXPECT_EQ(settings().usdRate(), 46);

    persistence().startRemoteSync(settings());
    const OrganizationSettingsSaveResult result = resultOf(settings().setProductionStages({QStringLiteral("Kesim")}));
    EXPECT_EQ(result.remote(), OrganizationSettingsSaveResult::Remote::NotShared);
    EXPECT_EQ(prefs().getInt(key(Service::kRevisionKey)), 1);
    EXPECT_EQ(remoteData(QStringLiteral("c1")).at(key(Keys::kSettingsRevision)), cloud::Value(3));
}

TEST_F(OrganizationSettingsPersistenceTest, FirstSignInTakesTheDocumentAndFollowsNewerRevisions)
{
    useBackEnd();
    signIn(QStringLiteral("c1"));
    writeFromOtherDevice(QStringLiteral("c1"), withUsdRate(40, 12));
    loadFromCache();
    loadWithRemote();
    EXPECT_EQ(settings().usdRate(), 40);
    EXPECT_EQ(prefs().getInt(key(Service::kRevisionKey)), 12);
    EXPECT_EQ(prefs().getDouble(key(Service::kUsdRateKey)), 40);

    QList<double> seenRates;
    // Records the rates announced by the signal, so an 11.11 that showed up briefly and was
    // corrected would still be found.
    QObject::connect(&settings(), &AppSettings::usdRateChanged, &settings(),
                     [&] { seenRates.append(settings().usdRate()); });
    persistence().startRemoteSync(settings());
    // Registered after the service's own listener; the waits below take a revision seen here as a
    // sign that the service has been served too.
    DocumentWatcher watcher(documentOf(deviceDb(), QStringLiteral("c1")));
    ASSERT_TRUE(watcher.waitForRevision(12));

    // Older than what this device knows: ignored even though it differs.
    writeFromOtherDevice(QStringLiteral("c1"), withUsdRate(11.11, 11));
    ASSERT_TRUE(watcher.waitForRevision(11));
    EXPECT_EQ(settings().usdRate(), 40);

    // Another device saved at the same revision: applied.
    writeFromOtherDevice(QStringLiteral("c1"), withUsdRate(42.5, 12));
    // Waits for the value, because the watcher already saw revision 12 and would return at once.
    ASSERT_TRUE(testsupport::waitUntil([&] { return settings().usdRate() == 42.5; }));
    EXPECT_EQ(prefs().getDouble(key(Service::kUsdRateKey)), 42.5);
    EXPECT_FALSE(seenRates.contains(11.11));

    // A manager's save: the next revision in the cache and the document; its echo changes nothing.
    const OrganizationSettingsSaveResult saved = resultOf(settings().setVolumePricingTiers(
        {VolumePricingTier(QStringLiteral("base"), 0, 28, 12), VolumePricingTier(QStringLiteral("big"), 30, 22, 6)}));
    EXPECT_EQ(saved.remote(), OrganizationSettingsSaveResult::Remote::Saved);
    EXPECT_EQ(prefs().getInt(key(Service::kRevisionKey)), 13);
    const cloud::MapValue remote = remoteData(QStringLiteral("c1"));
    EXPECT_EQ(remote.at(key(Keys::kSettingsRevision)), cloud::Value(13));
    EXPECT_TRUE(remote.at(key(Keys::kUpdatedAt)).isTimestamp());
    EXPECT_EQ(remote.at(key(Keys::kVolumePricingTiers)).toArray().size(), 2u);
    ASSERT_TRUE(watcher.waitForRevision(13));
    EXPECT_EQ(settings().volumePricingTiers().size(), 2);
    EXPECT_EQ(persistence().knownRevision(), 13);

    // After sign-out the listener is gone.
    persistence().stopRemoteSync();
    writeFromOtherDevice(QStringLiteral("c1"), withUsdRate(50, 20));
    // The watcher has a listener of its own and still sees revision 20, which proves the write
    // went out while the service stayed quiet.
    ASSERT_TRUE(watcher.waitForRevision(20));
    EXPECT_EQ(settings().usdRate(), 42.5);
}

TEST_F(OrganizationSettingsPersistenceTest, TenantWithoutADocumentGetsOneAtRevisionZero)
{
    useBackEnd();
    signIn(QStringLiteral("c1"));
    resultOf(settings().setPriceParams(BomUnitPriceParameters::fromList(
        {defaultBomPriceParameter(QStringLiteral("labor")).copyWith(700.0)})));
    ASSERT_EQ(persistence().knownRevision(), 1);
    // Leaves the device with a cache at revision 1 and the tenant without a document.
    resultOf(documentOf(otherDeviceDb(), QStringLiteral("c1")).deleteDocument());

    loadWithRemote();
    const cloud::MapValue remote = remoteData(QStringLiteral("c1"));
    // The document is created from the local prices but at revision 0, while the device keeps its
    // own 1.
    EXPECT_EQ(remote.at(key(Keys::kSettingsRevision)), cloud::Value(0));
    EXPECT_TRUE(remote.at(key(Keys::kUpdatedAt)).isTimestamp());
    EXPECT_EQ(Keys::fromFirestore(remote).priceParams().labor().value(), 700);
    EXPECT_EQ(persistence().knownRevision(), 1);
}

TEST_F(OrganizationSettingsPersistenceTest, AnotherFirmOnTheSameDesktopSeesNothingOfTheFirst)
{
    useBackEnd();
    signIn(QStringLiteral("c1"));
    writeFromOtherDevice(QStringLiteral("c1"), withUsdRate(40, 12));
    loadWithRemote();
    ASSERT_EQ(settings().usdRate(), 40);
    resultOf(settings().setPriceParams(BomUnitPriceParameters::fromList(
        {defaultBomPriceParameter(QStringLiteral("labor")).copyWith(999.0)})));
    ASSERT_EQ(persistence().knownRevision(), 13);

    // The first firm signs out; a second firm without a document yet signs in on this desktop.
    persistence().stopRemoteSync();
    signOut();
    signIn(QStringLiteral("c2"));
    loadWithRemote();
    // c2 has no document, so the load creates one; it must be built from the defaults, not from
    // the 40 and 999 left by c1.
    EXPECT_EQ(settings().usdRate(), 46);
    EXPECT_EQ(settings().priceParams(), BomUnitPriceParameters());
    EXPECT_EQ(persistence().knownRevision(), 0);
    const OrganizationSettings created = Keys::fromFirestore(remoteData(QStringLiteral("c2")));
    EXPECT_EQ(created.priceParams(), BomUnitPriceParameters());
    EXPECT_EQ(created.usdRate(), 46);

    // Its own changes count from its own revisions, not from the first firm's 13.
    persistence().startRemoteSync(settings());
    // Revision 2 is below c1's 13 and would be ignored as old if the counter had been carried
    // over.
    writeFromOtherDevice(QStringLiteral("c2"), withUsdRate(44, 2));
    ASSERT_TRUE(testsupport::waitUntil([&] { return settings().usdRate() == 44; }));
    EXPECT_EQ(prefs().getInt(key(Service::kRevisionKey)), 2);

    // Back to the first firm on the next start: its cache is not the second firm's.
    persistence().stopRemoteSync();
    signOut();
    signIn(QStringLiteral("c1"));
    restartApp();
    loadFromCache();
    // The cache now belongs to c2, with rate 44 and revision 2. Signed in as c1, the device must
    // pass over it and begin with the defaults until the document is loaded.
    EXPECT_EQ(settings().usdRate(), 46);
    EXPECT_EQ(persistence().knownRevision(), 0);
    loadWithRemote();
    EXPECT_EQ(settings().priceParams().labor().value(), 999);
    EXPECT_EQ(persistence().knownRevision(), 13);
}

TEST_F(OrganizationSettingsPersistenceTest, ARefusedRemoteSaveIsReportedAndTheCacheKeepsTheChange)
{
    useBackEnd();
    signIn(QStringLiteral("c1"));
    // The same store with its access rules and nobody signed in: every write is refused.
    struct SignedOut : cloud::IdentitySource {
        std::optional<cloud::CallerIdentity> currentCaller() const override { return std::nullopt; }
    };
    // Replaces the handle used by the service, while signIn() above still names the tenant; the
    // refusal therefore comes from the store's rules and not from a missing firm.
    deviceDb_ = cloud::DocumentStore::open(storeDir_.filePath(QStringLiteral("store.db")), std::make_shared<SignedOut>());

    const OrganizationSettingsSaveResult result = resultOf(settings().setPaymentTypes({{QStringLiteral("Havale"), 1.5}}));
    EXPECT_TRUE(result.failed());
    EXPECT_EQ(result.errorCode(), QStringLiteral("permission-denied"));
    // The failed remote write is not rolled back locally: the cache and the settings object keep
    // the change at revision 1.
    EXPECT_EQ(prefs().getInt(key(Service::kRevisionKey)), 1);
    EXPECT_EQ(prefs().getStringList(key(Service::kPaymentTypesKey)), QStringList{QStringLiteral("Havale")});
    EXPECT_EQ(settings().paymentTypes(), (QList<PaymentTypeConfig>{{QStringLiteral("Havale"), 1.5}}));
}

} // namespace

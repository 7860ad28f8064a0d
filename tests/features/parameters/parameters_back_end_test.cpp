/*
 * Runs the parameter saves of one firm against a back end that checks permissions, with a founder,
 * a manager and a clerk as accounts. Each test signs one of them in on this computer, which loads
 * the application's settings store and keeps it following the firm's document; further computers
 * are extra app sessions on the same back end. A manager's write has to travel through the
 * document into the running store, while a clerk's write has to be refused and undone in the
 * controller, the store, the cache and the document. The accounts must exist before a sign-in, and
 * the sync must stop before the store it feeds is reset.
 */
#include "core/firebase/firebase_service.h"
#include "core/firebase/firestore_path_resolver.h"
#include "core/models/organization_settings.h"
#include "core/services/firestore_organization_settings_service.h"
#include "core/services/organization_settings_persistence_service.h"
#include "core/startup/app_repository_registry.h"
#include "features/calculator/controllers/tank_configurator_controller.h"
#include "features/parameters/controllers/parameters_controller.h"
#include "features/parameters/utils/parameters_access_policy.h"
#include "tests/features/auth/accounts_fixture.h"

using namespace core;
using namespace features::parameters;

namespace accounts {
namespace {

// The code expected both in a save result of the controller and in the failure text of a direct
// write.
const QString kDenied = QStringLiteral("permission-denied");

// A firm on the real back end with its founder, a manager and a clerk. The application's own
// settings store is one computer; another computer of the firm is a second app instance on the
// same back end.
class ParametersBackEndTest : public AccountsFixture {
protected:
    // The base fixture comes first because registering the firm and its staff needs its back end.
    void SetUp() override
    {
        AccountsFixture::SetUp();
        // The configurator and the settings store are shared instances, so prices or a manager
        // flag from an earlier test would otherwise carry over into this one.
        calculator::TankConfiguratorController::resetInstanceForTesting();
        AppSettings::resetInstanceForTesting();
        std::tie(firm, founder) = registerFirm(QStringLiteral("owner@firm.test"));
        // Manager and clerk are added the same way except for the isManager entry, so a difference
        // in their rights comes from that entry.
        manager = addStaff(firm, QStringLiteral("manager@firm.test"), {{QStringLiteral("isManager"), true}});
        clerk = addStaff(firm, QStringLiteral("clerk@firm.test"));
    }

    void TearDown() override
    {
        // Stopped before anything is taken down, so no late document update is written into a
        // store that is about to be reset.
        AppRepositoryRegistry::organizationSettings().stopRemoteSync();
        // These apps belong to `core`, so they are deleted before the base fixture's own TearDown
        // runs.
        for (const QString &name : otherApps)
            core->deleteApp(name);
        calculator::TankConfiguratorController::resetInstanceForTesting();
        AccountsFixture::TearDown();
        AppSettings::resetInstanceForTesting();
    }

    // Built from `firm`, so it is usable only once SetUp has registered the firm.
    QString settingsPath() const
    {
        return QStringLiteral("companies/%1/modular_tank/root/organization_settings/global").arg(firm);
    }

    // Signed in on this computer as the application does it, its store loaded and following the
    // firm's document.
    void signInHere(const QString &email)
    {
        // ASSERT macros return from the enclosing function, which is why this helper is void and
        // the steps are not chained into a returned value.
        succeed(controller().signIn(email, QString::fromLatin1(kPassword)));
        ASSERT_TRUE(controller().isSignedIn());
        OrganizationSettingsPersistenceService &persistence = AppRepositoryRegistry::organizationSettings();
        // Loading comes before the sync, so updates land in a store that already holds the firm's
        // values. The flag is true here; the cache check further down passes false for a start
        // without the back end.
        succeed(persistence.loadInto(AppSettings::instance(), true));
        persistence.startRemoteSync(AppSettings::instance());
    }

    // Another computer of the firm, signed in as `email`: its handle on the firm's settings.
    FirestoreOrganizationSettingsService otherComputer(const QString &email)
    {
        // The number of apps made so far keeps the names apart: the first call gives pc-0, the
        // second pc-1.
        const QString name = QStringLiteral("pc-%1").arg(otherApps.size());
        const std::shared_ptr<cloud::BackEndSession> app = valueOf(core->initializeApp(cloud::FirebaseOptions{}, name));
        // Recorded before the sign-in, so TearDown deletes the app even if the sign-in fails.
        otherApps.append(name);
        valueOf(app->auth()->signInWithEmailAndPassword(email, QString::fromLatin1(kPassword)));
        // Copied into a local so that the lambda captures values instead of the fixture. The
        // returned service keeps the lambda, and with it a shared pointer that holds the session
        // alive after this function ends.
        const QString company = firm;
        return FirestoreOrganizationSettingsService([app, company]() -> std::optional<cloud::DocumentReference> {
            return FirestorePathResolver(app->documents(), company, QStringLiteral("modular_tank"))
                .organizationSettingsDocument();
        });
    }

    // Reads the raw document by its path rather than through the settings service, so comparing
    // two reads shows a change in any field.
    cloud::MapValue storedSettings() { return valueOf(store->doc(settingsPath()).get()).data(); }

    QString firm, founder, manager, clerk;
    QStringList otherApps;
};

// The configurator is fetched before the change and not created again. A higher price at the end
// therefore has to come through the running sync of the clerk's store.
TEST_F(ParametersBackEndTest, AManagersNewPricesReachTheConfiguratorOfAnotherComputerWithoutARestart)
{
    signInHere(QStringLiteral("clerk@firm.test"));
    calculator::TankConfiguratorController &configurator = calculator::tankConfigController();
    const double priceBefore = configurator.finalPriceTl();
    // A starting price of 0 would make the later comparison meaningless, since doubled prices and
    // a larger margin would still act on nothing.
    ASSERT_GT(priceBefore, 0);

    // The manager's computer doubles both steel prices and raises the tier margin by 10 points.
    FirestoreOrganizationSettingsService managerPc = otherComputer(QStringLiteral("manager@firm.test"));
    const std::optional<OrganizationSettings> current = valueOf(managerPc.fetch());
    ASSERT_TRUE(current.has_value());
    // A save sends the complete settings, so the edit starts from the fetched fields and the
    // untouched ones go back as they were.
    OrganizationSettings::Fields fields = current->fields();
    QList<BomPriceParameter> prices = fields.priceParams.toList();
    for (BomPriceParameter &p : prices) {
        if (p.key() != QLatin1String("steel_stainless") && p.key() != QLatin1String("steel_galvanized"))
            continue;
        BomPriceParameter::ValuesByThickness doubled = p.valuesByThicknessMm();
        // `value` refers into the map, so this loop changes `doubled` itself. The prices by
        // thickness are doubled along with the plain value.
        for (auto &[mm, value] : doubled)
            value *= 2;
        p = p.copyWith(p.value() * 2, std::nullopt, doubled);
    }
    fields.priceParams = BomUnitPriceParameters::fromList(prices);
    ASSERT_FALSE(fields.volumePricingTiers.isEmpty());
    // A copy, because the list's last entry is replaced below while its id, volume limit and
    // discount are still read from here.
    const VolumePricingTier top = fields.volumePricingTiers.last();
    const double newMargin = top.marginPercent() + 10;
    fields.volumePricingTiers.last() = VolumePricingTier(top.id(), top.minVolumeM3(), newMargin, top.maxDiscountPercent());
    // Raised above the fetched revision, so the write carries a higher number than the settings
    // the clerk's store loaded.
    fields.settingsRevision += 1;
    const double newStainless = fields.priceParams.steelStainless().value();
    ASSERT_TRUE(valueOf(managerPc.save(OrganizationSettings(fields))));

    // The update arrives asynchronously. Margin and prices were saved together, so once the price
    // is here the margin can be checked without a second wait.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return AppSettings::instance().priceParams().steelStainless().value() == newStainless; }));
    EXPECT_EQ(AppSettings::instance().volumePricingTiers().last().marginPercent(), newMargin);
    EXPECT_GT(configurator.finalPriceTl(), priceBefore);
}

TEST_F(ParametersBackEndTest, AClerksWritesAreRefusedAndLeaveNothingBehindEvenWithAStaleManagerFlag)
{
    signInHere(QStringLiteral("clerk@firm.test"));
    // This device still remembers an earlier manager sign-in; the rights are read from the user.
    AppSettings::instance().setIsManager(true);
    EXPECT_FALSE(ParametersAccessPolicy::currentUserCanEditParameters());

    const cloud::MapValue documentBefore = storedSettings();
    const QList<PaymentTypeConfig> typesBefore = AppSettings::instance().paymentTypes();
    ParametersController parameters;
    QList<PaymentTypeConfig> added = parameters.tempPaymentTypes();
    added.append(PaymentTypeConfig(QStringLiteral("Havale"), -2));

    // The second round shows that a refusal repeats and that the rollback of the first one left
    // the same starting point: the new type must not slip in as if already stored.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const OrganizationSettingsSaveResult result = valueOf(parameters.persistPaymentTypes(added));
        EXPECT_TRUE(result.failed());
        EXPECT_EQ(result.errorCode(), kDenied);
        EXPECT_EQ(parameters.tempPaymentTypes(), typesBefore);
        EXPECT_EQ(AppSettings::instance().paymentTypes(), typesBefore);
    }
    const QStringList stagesBefore = AppSettings::instance().productionStages();
    const OrganizationSettingsSaveResult stages = valueOf(parameters.persistProductionStages({QStringLiteral("Kesim")}));
    EXPECT_TRUE(stages.failed());
    EXPECT_EQ(parameters.tempProductionStages(), stagesBefore);
    EXPECT_EQ(AppSettings::instance().productionStages(), stagesBefore);
    EXPECT_EQ(storedSettings(), documentBefore);

    // The same write straight at the back end, as a hostile program would send it.
    const QString refused = failureText(
        FirebaseService::instance().firestore().doc(settingsPath()).set({{"kdvRate", 0}}, cloud::SetOptions::merge()));
    EXPECT_EQ(refused, kDenied);
}

// The dimensions and rates form and the thickness page: a refused save leaves neither the live
// values (which the configurator prices with) nor the local cache (the next start) changed.
TEST_F(ParametersBackEndTest, RefusedFormSavesPutTheStoreAndItsCacheBack)
{
    signInHere(QStringLiteral("clerk@firm.test"));
    AppSettings::instance().setIsManager(true);
    // Everything that must survive the refusals is captured before the controller exists, for
    // comparison with the live store, the cache and the document.
    const cloud::MapValue documentBefore = storedSettings();
    const double vatBefore = AppSettings::instance().kdvRate();
    const ThicknessRules rulesBefore = AppSettings::instance().thicknessRules();
    const BomUnitPriceParameters pricesBefore = AppSettings::instance().priceParams();

    ParametersController parameters;
    // One rate and one dimension are edited, so the rollback is checked for both kinds of field in
    // a single save.
    parameters.setText(ParametersController::Field::KdvRate, QStringLiteral("10"));
    parameters.setText(ParametersController::Field::FullModuleWidth, QStringLiteral("1200"));
    ASSERT_TRUE(parameters.hasValidChanges());
    const OrganizationSettingsSaveResult form = valueOf(parameters.saveParameters());
    EXPECT_TRUE(form.failed());
    EXPECT_EQ(form.errorCode(), kDenied);
    EXPECT_EQ(AppSettings::instance().kdvRate(), vatBefore);
    EXPECT_EQ(AppSettings::instance().fullModuleWidth(), 1080);
    EXPECT_TRUE(parameters.hasValidChanges()) << "the edit is still there to retry";

    // The profile is rebuilt with each value taken over except the last, the post thickness, which
    // becomes a fixed 3.0.
    const MaterialThicknessProfile chrome = rulesBefore.chrome();
    const MaterialThicknessProfile thickerPosts(chrome.roofNormalMm(), chrome.roofOfficialMm(), chrome.normalLayerMmByK(),
                                                chrome.officialLayerMmByK(), chrome.baseForLowK(), chrome.baseForK3Mm(),
                                                chrome.baseForK4Mm(), chrome.tensionThicknessMm(),
                                                VolumeAwareThickness::fixed(3.0));
    parameters.setThicknessRulesDraft(rulesBefore.copyWith(thickerPosts));
    const ParametersController::ThicknessRulesSaveOutcome rules = valueOf(parameters.persistThicknessRules());
    // No error key means the rules passed validation and a save was attempted; the failure then
    // sits in `result`. Rules that do not validate give a key and no result.
    EXPECT_FALSE(rules.errorKey.has_value());
    ASSERT_TRUE(rules.result.has_value());
    EXPECT_TRUE(rules.result->failed());
    EXPECT_EQ(AppSettings::instance().thicknessRules(), rulesBefore);
    // The page saves rules and steel prices together, so a refusal has to restore the prices as
    // well.
    EXPECT_EQ(AppSettings::instance().priceParams(), pricesBefore);
    EXPECT_EQ(parameters.thicknessRulesDraft().chrome().postThicknessMm(), VolumeAwareThickness::fixed(3.0));

    // The next start of this computer, without the back end, reads the cache.
    AppRepositoryRegistry::organizationSettings().stopRemoteSync();
    // The sync was started on the old instance, so it is stopped first. The fresh instance can
    // then only get the values below from the load.
    AppSettings::resetInstanceForTesting();
    succeed(AppRepositoryRegistry::organizationSettings().loadInto(AppSettings::instance(), false));
    EXPECT_EQ(AppSettings::instance().kdvRate(), vatBefore);
    EXPECT_EQ(AppSettings::instance().fullModuleWidth(), 1080);
    EXPECT_EQ(AppSettings::instance().thicknessRules(), rulesBefore);
    EXPECT_EQ(AppSettings::instance().priceParams(), pricesBefore);
    EXPECT_EQ(storedSettings(), documentBefore);
}

// The counterpart of the refusals: the same payment type, sent by an account with the right to
// save it.
TEST_F(ParametersBackEndTest, AManagersWritesAreSavedToTheFirmsDocument)
{
    signInHere(QStringLiteral("manager@firm.test"));
    EXPECT_TRUE(ParametersAccessPolicy::currentUserCanEditParameters());
    ParametersController parameters;
    QList<PaymentTypeConfig> added = parameters.tempPaymentTypes();
    added.append(PaymentTypeConfig(QStringLiteral("Havale"), -2));
    const OrganizationSettingsSaveResult result = valueOf(parameters.persistPaymentTypes(added));
    // Not having failed would be too weak here, because a save without any back end does not fail
    // either.
    EXPECT_EQ(result.remote(), OrganizationSettingsSaveResult::Remote::Saved);
    EXPECT_EQ(parameters.tempPaymentTypes(), added);
    // Read back through another session, so the value must have reached the document and not just
    // this computer's store.
    const std::optional<OrganizationSettings> stored = valueOf(otherComputer(QStringLiteral("owner@firm.test")).fetch());
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->paymentTypes(), added);
}

} // namespace
} // namespace accounts

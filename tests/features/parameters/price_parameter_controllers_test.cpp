/*
 * Covers the raw materials and services pages, two controllers that each edit their own part of
 * one shared price list. A controller takes its rows from the store in initialize, collects edits
 * through updateParameter and writes them with save. Because other pages and other computers
 * change the same list meanwhile, a save may replace only the page's own prices and has to take
 * the rest from the store as it is then. The later tests add a back end to check this across
 * computers and when a save is refused.
 */
#include "core/models/bom_unit_price_parameters.h"
#include "core/models/organization_settings.h"
#include "core/models/thickness_rules.h"
#include "features/parameters/controllers/raw_materials_controller.h"
#include "features/parameters/controllers/services_controller.h"
#include "tests/core/support/settings_store_fixture.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

using namespace features;
using namespace features::parameters;

namespace {

// Keeps the order of the list, so a comparison also notices rows that have moved.
QStringList keysOf(const QList<BomPriceParameter> &parameters)
{
    QStringList keys;
    for (const BomPriceParameter &parameter : parameters)
        keys.append(parameter.key());
    return keys;
}

// Works on a copy and leaves the prices passed in unchanged. A key that is not in the list yields
// an equal set of prices.
BomUnitPriceParameters withPrice(const BomUnitPriceParameters &prices, const QString &key, double value,
                                 PriceCurrency currency)
{
    QList<BomPriceParameter> list = prices.toList();
    for (BomPriceParameter &parameter : list) {
        if (parameter.key() == key)
            parameter = parameter.copyWith(value, currency);
    }
    return BomUnitPriceParameters::fromList(list);
}

class PriceParameterControllersTest : public SettingsStoreFixture {};

// The complete lists are compared, so a key that is missing, moved or shown on the wrong page
// fails. The two steel keys are on neither page.
TEST_F(PriceParameterControllersTest, EachPageListsItsOwnKeysInOrder)
{
    settings();
    RawMaterialsController raw;
    raw.initialize();
    EXPECT_EQ(keysOf(raw.parameters()),
              (QStringList{"bolt_stainless", "bolt_galvanized", "epdm", "seal_18mm", "seal_30x30", "kaide",
                           "plastic_cover", "ladder_base", "glue_502", "silicone", "fittings_stainless",
                           "fittings_galvanized", "level_hose", "spray_paint", "welding_wire"}));

    ServicesController services;
    services.initialize();
    EXPECT_EQ(keysOf(services.parameters()),
              (QStringList{"labor", "electricity", "transport", "transport_base", "montage", "montage_bonus"}));
}

TEST_F(PriceParameterControllersTest, SaveIsOfferedOnlyForValidRealChanges)
{
    settings();
    const BomPriceParameter epdm = settings().priceParams().epdm();
    RawMaterialsController raw;
    raw.initialize();
    EXPECT_FALSE(raw.canSave());

    // The last argument tells the controller whether the row's input was valid; it does not have
    // to work that out from the number.
    raw.updateParameter(QStringLiteral("epdm"), epdm.value() + 1, epdm.currency(), true);
    EXPECT_TRUE(raw.canSave());
    // Typed back to the stored value: nothing left to save, and leaving would not ask.
    raw.updateParameter(QStringLiteral("epdm"), epdm.value(), epdm.currency(), true);
    EXPECT_FALSE(raw.hasChanges());

    // Picks a currency that is certain to differ, whatever the stored one is: EUR when it is USD,
    // otherwise USD.
    const PriceCurrency other = epdm.currency() == PriceCurrency::usd ? PriceCurrency::eur : PriceCurrency::usd;
    raw.updateParameter(QStringLiteral("epdm"), epdm.value(), other, true);
    EXPECT_TRUE(raw.canSave()) << "a currency switch alone is a change";

    // The epdm edit is still pending and valid, so only this row can be what blocks the save.
    raw.updateParameter(QStringLiteral("silicone"), 0, PriceCurrency::tl, false);
    EXPECT_TRUE(raw.hasChanges());
    EXPECT_FALSE(raw.canSave()) << "one invalid row blocks the save";

    // The steel and service prices have their own pages.
    RawMaterialsController untouched;
    untouched.initialize();
    // All three keys are foreign to this page and marked invalid. Had any been accepted, isValid
    // would turn false, so the checks below show that they were ignored and not just left unsaved.
    untouched.updateParameter(QStringLiteral("steel_stainless"), 1, PriceCurrency::tl, false);
    untouched.updateParameter(QStringLiteral("labor"), 1, PriceCurrency::tl, false);
    untouched.updateParameter(QStringLiteral("no_such_key"), 1, PriceCurrency::tl, false);
    EXPECT_FALSE(untouched.hasChanges());
    EXPECT_TRUE(untouched.isValid());

    ServicesController services;
    services.initialize();
    services.updateParameter(QStringLiteral("epdm"), 1, PriceCurrency::tl, false);
    EXPECT_FALSE(services.hasChanges());
    EXPECT_TRUE(services.isValid());
    services.updateParameter(QStringLiteral("labor"), 0, PriceCurrency::usd, true);
    EXPECT_TRUE(services.canSave()) << "0 is a valid price";
}

// The raw materials page used to write back its opening copy of every price, undoing steel and
// service prices saved while it was open.
TEST_F(PriceParameterControllersTest, RawMaterialsSaveKeepsSteelAndServicePricesSavedMeanwhile)
{
    settings();
    RawMaterialsController raw;
    raw.initialize();
    // Edited before the other pages save, so this controller opened with the old steel and labour
    // prices.
    raw.updateParameter(QStringLiteral("epdm"), 77, PriceCurrency::eur, true);

    // Meanwhile the thickness rules page saves a steel price and the services page a labour price.
    BomUnitPriceParameters steelChanged = withPrice(settings().priceParams(), QStringLiteral("steel_stainless"), 4.25,
                                                    PriceCurrency::usd);
    // The call takes rules and prices together; the current rules are passed back so that only the
    // steel price changes.
    resultOf(settings().setThicknessRulesAndPriceParams(steelChanged, settings().thicknessRules()));
    const BomPriceParameter steelSaved = settings().priceParams().steelStainless();
    ServicesController services;
    services.initialize();
    services.updateParameter(QStringLiteral("labor"), 999, PriceCurrency::tl, true);
    resultOf(services.save());

    // Comes last on purpose: writing the whole list as it was on opening would undo both saves
    // above.
    resultOf(raw.save());
    const BomUnitPriceParameters stored = settings().priceParams();
    EXPECT_EQ(stored.epdm().value(), 77);
    EXPECT_EQ(stored.epdm().currency(), PriceCurrency::eur);
    EXPECT_EQ(stored.steelStainless(), steelSaved);
    EXPECT_EQ(stored.labor().value(), 999);
}

TEST_F(PriceParameterControllersTest, ServicesSaveLeavesRawMaterialAndSteelPricesAlone)
{
    settings();
    const BomUnitPriceParameters before = settings().priceParams();
    ServicesController services;
    services.initialize();
    services.updateParameter(QStringLiteral("transport"), 12.5, PriceCurrency::usd, true);
    resultOf(services.save());

    const BomUnitPriceParameters after = settings().priceParams();
    EXPECT_EQ(after.transport().value(), 12.5);
    EXPECT_EQ(after.transport().currency(), PriceCurrency::usd);
    // Goes through every price that existed before, so a side effect on any other row is reported
    // with its key.
    for (const BomPriceParameter &parameter : before.toList()) {
        if (parameter.key() != QStringLiteral("transport")) {
            EXPECT_EQ(after.parameter(parameter.key()), parameter) << parameter.key().toStdString();
        }
    }
}

// Two computers of the firm: a steel price saved on the other one reaches this one while its raw
// materials page is open; saving the page must not send the old steel price back.
TEST_F(PriceParameterControllersTest, RawMaterialsSaveDoesNotRevertAnotherComputersSteelPrice)
{
    // The order matters: the back end and the sign-in come before loading, and the store is filled
    // before it starts to follow the firm's document.
    useBackEnd();
    signIn(QStringLiteral("c1"));
    resultOf(settings().load());
    resultOf(persistence().loadInto(settings()));
    persistence().startRemoteSync(settings());

    RawMaterialsController raw;
    raw.initialize();
    // This edit stays in the controller, so the settings copied below for the other computer do
    // not contain it.
    raw.updateParameter(QStringLiteral("kaide"), 321, PriceCurrency::tl, true);

    OrganizationSettings::Fields fields = settings().organizationSettings().fields();
    fields.priceParams = withPrice(fields.priceParams, QStringLiteral("steel_galvanized"), 3.75, PriceCurrency::eur);
    // Well above the revision this computer knows, so the foreign write counts as newer than what
    // it holds.
    fields.settingsRevision = persistence().knownRevision() + 5;
    writeFromOtherDevice(QStringLiteral("c1"), OrganizationSettings(fields));
    // The save must not start before the new steel price is here; otherwise the test would not
    // show what happens to a price received while the page was open.
    ASSERT_TRUE(testsupport::waitUntil([&] { return settings().priceParams().steelGalvanized().value() == 3.75; }));

    const OrganizationSettingsSaveResult result = resultOf(raw.save());
    EXPECT_EQ(result.remote(), OrganizationSettingsSaveResult::Remote::Saved);

    // After the restart and a new load, the values come from what was saved and no longer from the
    // store in memory. Both computers' edits have to be there.
    restartApp();
    signIn(QStringLiteral("c1"));
    resultOf(persistence().loadInto(settings()));
    EXPECT_EQ(settings().priceParams().kaide().value(), 321);
    EXPECT_EQ(settings().priceParams().steelGalvanized().value(), 3.75);
    EXPECT_EQ(settings().priceParams().steelGalvanized().currency(), PriceCurrency::eur);
}

// A save the back end refuses is reported as failed, and this computer keeps the firm's prices.
TEST_F(PriceParameterControllersTest, ARefusedSaveIsReportedAndPutsThePricesBack)
{
    useBackEnd();
    signIn(QStringLiteral("c1"));
    // An identity source that reports no caller, so the back end has nobody to grant the write to.
    struct SignedOut : cloud::IdentitySource {
        std::optional<cloud::CallerIdentity> currentCaller() const override { return std::nullopt; }
    };
    // Opens the same store file again under the other identity. The data stays the same and only
    // the caller changes, which makes the following saves fail for lack of permission.
    deviceDb_ = cloud::DocumentStore::open(storeDir_.filePath(QStringLiteral("store.db")), std::make_shared<SignedOut>());
    const BomUnitPriceParameters before = settings().priceParams();

    RawMaterialsController raw;
    raw.initialize();
    raw.updateParameter(QStringLiteral("epdm"), 55, PriceCurrency::usd, true);
    const OrganizationSettingsSaveResult rawResult = resultOf(raw.save());
    EXPECT_TRUE(rawResult.failed());
    EXPECT_EQ(rawResult.errorCode(), QStringLiteral("permission-denied"));
    // The store is back at the old prices while the controller keeps 55 as its edit, so the two
    // differ again and the save remains on offer.
    EXPECT_EQ(settings().priceParams(), before);
    EXPECT_TRUE(raw.canSave()) << "the edit is still there to retry";

    // The services page has to undo its refused save as well, starting from the prices the first
    // refusal restored.
    ServicesController services;
    services.initialize();
    services.updateParameter(QStringLiteral("labor"), 1, PriceCurrency::usd, true);
    EXPECT_TRUE(resultOf(services.save()).failed());
    EXPECT_EQ(settings().priceParams(), before);
}

} // namespace

/*
 * Renders the order creation page for a fixed offer in the light and the dark theme and saves each
 * picture as a PNG in the directory named by `KORVALINE_SCREENSHOT_DIR`. The test first stores an
 * order that takes one unit of the offer, then builds a new page for each theme, waits until it
 * has loaded the existing orders, submits it and grabs the window. Theme, language and
 * repositories are shared by the whole process, so they are set before a page is built and reset
 * after the test.
 */
#include "common/services/contact_phone_preferences_service.h"
#include "core/firebase/firebase_bootstrap.h"
#include "core/localization/label_translation.h"
#include "core/startup/app_repository_registry.h"
#include "core/stores/app_settings.h"
#include "core/stores/local_preferences.h"
#include "features/offers/repositories/offer_repositories.h"
#include "features/orders/creation/pages/create_order_page.h"
#include "features/orders/store/order_repositories.h"
#include "features/orders/store/order_repository.h"
#include "tests/common/widget_test_support.h"
#include "tests/features/orders/order_fixtures.h"
#include "ui/theme/app_font_loader.h"
#include "ui/theme/korvaline_vyrel_theme.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QCoroTask>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace features;
using namespace features::orders;

// The create-order screen for an offer of three tanks whose contact is missing, one tank already
// ordered, after a submit that found the contact fields empty.
class CreateOrderScreenshots : public ::testing::Test {
protected:
    // Preferences go to a temporary directory, so a run neither reads nor changes the user's own.
    // The registry is reset before the two installs, so no repository from earlier use is carried
    // over.
    void SetUp() override
    {
        ASSERT_TRUE(prefs_.isValid());
        LocalPreferences::resetInstanceForTesting(prefs_.filePath(QStringLiteral("prefs")));
        FirebaseBootstrap::resetForTesting();
        AppRepositoryRegistry::resetForTesting();
        offers::OfferRepositories::install();
        OrderRepositories::install();
    }

    void TearDown() override
    {
        VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(false));
        LabelTranslation::setCurrentLanguage(QStringLiteral("tr"));
        AppRepositoryRegistry::resetForTesting();
    }

    // The id ties this offer to the stored order in `Capture`, and the quantity of 3 gives the
    // page three units to offer.
    static offers::Offer anOffer()
    {
        offers::Offer offer;
        offer.id = QStringLiteral("shot");
        offer.offerNumber = QStringLiteral("19A2B4C");
        offer.customerTitle = QStringLiteral("Demirtaş Yapı İnşaat Ltd. Şti.");
        offer.city = QStringLiteral("İzmir");
        offer.quantity = 3;
        offer.aFull = 4;
        offer.bFull = 3;
        offer.hFull = 2;
        offer.volume = 29.2;
        offer.material = QStringLiteral("Galvaniz");
        offer.specialNotes = QStringLiteral("Crane access from the north gate.");
        return offer;
    }

    void capture(const QString &name, bool dark)
    {
        VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(dark));
        auto *page = new CreateOrderPage(anOffer());
        NavigatorWindow window(page, {480, 1080});
        // Submitting waits for the load, so the picture shows the unit already taken. A failed
        // assertion leaves this function alone, and the caller goes on with the next theme.
        ASSERT_TRUE(testsupport::waitUntil([&] { return !page->isLoadingExisting(); }));
        page->submit();
        // The shake and the page's own entrance settle before the picture is taken.
        testsupport::waitUntil([] { return false; }, 700);
        window.navigator->grab().save(QDir(dir_).filePath(name + QStringLiteral(".png")));
    }

    QTemporaryDir prefs_;
    // Empty when the variable is not set, which `Capture` checks before doing any work.
    QString dir_ = qEnvironmentVariable("KORVALINE_SCREENSHOT_DIR");
};

TEST_F(CreateOrderScreenshots, Capture)
{
    ASSERT_FALSE(dir_.isEmpty());
    AppFontLoader::ensureLoaded();
    LabelTranslation::setCurrentLanguage(QStringLiteral("en"));
    AppSettings::instance().setLocale(QStringLiteral("en"));
    ContactPhonePreferencesService::instance().saveLastCountry(QStringLiteral("TR"));
    // Takes unit 2 of the offer's three. It is saved before the first page is built, so both
    // themes show the same state.
    Order taken = orderfixtures::plainOrder(QStringLiteral("taken"));
    taken.sourceOfferId = QStringLiteral("shot");
    taken.sourceOfferUnitIndex = 2;
    QCoro::waitFor(AppRepositoryRegistry::orderRepository().saveOrder(taken));
    for (bool dark : {false, true})
        capture(QStringLiteral("create-order-") + (dark ? QStringLiteral("dark") : QStringLiteral("light")), dark);
}

/*
 * Renders the create-offer page in a navigator window and saves it as PNG files, once per theme
 * for a wide, a narrow and a low landscape size, and once more after a failed submit. Each picture
 * gets a fresh page, so no typed text or error marks carry over from the one before. Theme,
 * language and calculator state are shared by the whole process: they are set before a page is
 * built and put back in TearDown.
 */
#include "features/calculator/controllers/tank_configurator_controller.h"
#include "features/offers/controllers/create_offer_controller.h"
#include "features/offers/pages/price_adjustment/create_offer/create_offer_autocomplete_text_field.h"
#include "features/offers/pages/price_adjustment/create_offer/create_offer_page.h"
#include "features/offers/pages/price_adjustment/create_offer/create_offer_submit_button.h"
#include "features/offers/pages/price_adjustment/create_offer/create_offer_settings_card.h"
#include "features/offers/pages/price_adjustment/create_offer/create_offer_text_field.h"
#include "features/offers/pages/price_adjustment/create_offer/create_offer_user_info_card.h"
#include "tests/common/widget_test_support.h"
#include "core/localization/label_translation.h"
#include "core/stores/app_settings.h"
#include "ui/theme/app_font_loader.h"
#include "ui/theme/korvaline_vyrel_theme.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace features;
using namespace features::offers;

// The create-offer form in each arrangement and with missing fields, for the README.
class CreateOfferScreenshots : public ::testing::Test {
protected:
    // Runs even when an ASSERT ends the test early, so later tests in the same process still find
    // the light theme, Turkish labels and a new configurator.
    void TearDown() override
    {
        VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(false));
        LabelTranslation::setCurrentLanguage(QStringLiteral("tr"));
        calculator::TankConfiguratorController::resetInstanceForTesting();
    }

    // Builds, fills and saves one picture. With failed set, the form is submitted incomplete;
    // otherwise it is filled in and never submitted.
    void capture(const QString &name, bool dark, QSize size, bool failed)
    {
        // The theme is set before the page is constructed, so the page starts out in the right
        // colours.
        VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(dark));
        auto *page = new CreateOfferPage(184250);
        NavigatorWindow window(page, size);
        CreateOfferUserInfoCard *card = page->userInfoCard();
        if (failed) {
            // Only the city is given, so the submit meets a missing customer title and the picture
            // shows the form's validation state.
            card->cityField()->setText(QStringLiteral("Konya"));
            page->onSubmit();
        } else {
            card->customerTitleField()->setText(QStringLiteral("Demirtaş Yapı İnşaat Ltd. Şti."));
            card->cityField()->setText(QStringLiteral("İzmir"));
            card->contactNameField()->setText(QStringLiteral("Ayşe Demirtaş"));
            card->setExistingOffers({});
            page->settingsCard()->quantityField()->setText(QStringLiteral("2"));
        }
        // The shake and the page's own entrance settle before the picture is taken.
        testsupport::waitUntil([] { return false; }, 700);
        window.navigator->grab().save(QDir(dir_).filePath(name + QStringLiteral(".png")));
    }

    // Read when the fixture is constructed. An unset variable gives an empty string, which the
    // test refuses before drawing anything.
    QString dir_ = qEnvironmentVariable("KORVALINE_SCREENSHOT_DIR");
};

TEST_F(CreateOfferScreenshots, Capture)
{
    // An empty path would make QDir resolve to the working directory, and the pictures would land
    // there.
    ASSERT_FALSE(dir_.isEmpty());
    AppFontLoader::ensureLoaded();
    LabelTranslation::setCurrentLanguage(QStringLiteral("en"));
    // The page takes the payment type from the shared configurator and not from an argument, so it
    // is set before the first page exists.
    calculator::tankConfigController().setPaymentType(QStringLiteral("30 GÜN VADELİ ÇEK"));
    // Four pictures per theme make eight; the theme is part of each name, so the dark round does
    // not overwrite the light one.
    for (bool dark : {false, true}) {
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        capture(QStringLiteral("create-offer-wide-") + theme, dark, {1280, 900}, false);
        capture(QStringLiteral("create-offer-narrow-") + theme, dark, {420, 900}, false);
        capture(QStringLiteral("create-offer-landscape-phone-") + theme, dark, {800, 420}, false);
        capture(QStringLiteral("create-offer-validation-") + theme, dark, {1280, 900}, true);
    }
}

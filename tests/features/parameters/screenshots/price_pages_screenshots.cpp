/*
 * Captures the raw materials, services and volume pricing pages, and the sheet that edits a volume
 * tier, as PNG files in both themes. Three tiers are stored before the first page opens, so the
 * tier page has known rows to show. Each picture starts from a fresh window, except the sheet,
 * which is opened over the tier page already on screen.
 */
#include "features/parameters/pages/parameters_volume_pricing_page.h"
#include "features/parameters/pages/raw_materials_page.h"
#include "features/parameters/pages/services_page.h"
#include "features/parameters/widgets/volume_pricing_tier_editor_sheet.h"
#include "tests/features/parameters/ui/price_pages_fixture.h"
#include "ui/theme/app_font_loader.h"

#include <QDir>

using namespace features;
using namespace features::parameters;

// The price and tier pages, for the documentation's screenshots.
class PricePagesScreenshots : public PricePagesFixture {
protected:
    template <class Page>
    Page *openSettled(QSize size)
    {
        // Dropping the window and the host pointer together makes openPage start from nothing, at
        // the size given for this picture.
        window.reset();
        host = nullptr;
        return openPage<Page>(size);
    }

    void save(QWidget *widget, const QString &name)
    {
        // The route's slide settles first.
        testsupport::waitUntil([] { return false; }, 500);
        widget->window()->grab().save(QDir(dir_).filePath(name + QStringLiteral(".png")));
    }

    QString dir_ = qEnvironmentVariable("KORVALINE_SCREENSHOT_DIR");
};

TEST_F(PricePagesScreenshots, Capture)
{
    ASSERT_FALSE(dir_.isEmpty());
    AppFontLoader::ensureLoaded();
    // The tiers start at 0, 10 and 40, so the list holds a base tier and two higher steps.
    resultOf(settings().setVolumePricingTiers({VolumePricingTier(QStringLiteral("base"), 0, 25, 20),
                                               VolumePricingTier(QStringLiteral("t10"), 10, 22, 15),
                                               VolumePricingTier(QStringLiteral("t40"), 40, 18, 10)}));
    for (bool dark : {false, true}) {
        VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(dark));
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        save(openSettled<RawMaterialsPage>(QSize(900, 1900)), QStringLiteral("parameters-raw-materials-") + theme);
        save(openSettled<ServicesPage>(QSize(900, 900)), QStringLiteral("parameters-services-") + theme);
        ParametersVolumePricingPage *tiers = openSettled<ParametersVolumePricingPage>(QSize(900, 700));
        save(tiers, QStringLiteral("parameters-volume-tiers-") + theme);
        tiers->editTier(1);
        // The sheet does not have to exist as soon as editTier returns, so its presence is
        // awaited; a timeout ends the test before a picture without the sheet is saved.
        ASSERT_TRUE(testsupport::waitUntil([&] { return window->find<VolumePricingTierEditorSheet>() != nullptr; }));
        // Passing the page is enough, because save grabs the whole window and the sheet was found
        // in that window.
        save(tiers, QStringLiteral("parameters-volume-tier-sheet-") + theme);
    }
    window.reset();
}

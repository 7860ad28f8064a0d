/*
 * Opens the discount request's create sheet at two window sizes in both themes, types a reason and
 * saves a picture of each, four in all. The signed-in user, the offer's maker and the user handed
 * to the sheet are the same quoter. Each round cancels its sheet and waits for the outcome before
 * the next one starts, so two sheets never overlap.
 */
#include "tests/features/offers/ui/discount_request_create_sheet_fixture.h"
#include "ui/theme/app_font_loader.h"
#include "ui/theme/korvaline_vyrel_theme.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QAbstractButton>
#include <QDir>

// The discount request's create sheet with a reason typed, for the README's screenshots.
TEST_F(DiscountRequestCreateSheetTest, Capture)
{
    const QString dir = qEnvironmentVariable("KORVALINE_SCREENSHOT_DIR");
    ASSERT_FALSE(dir.isEmpty());
    AppFontLoader::ensureLoaded();
    signInAs(QStringLiteral("quoter@a.test"), firmA);
    const Offer offer = OffersBackendFixture::offer(QStringLiteral("o1"), 0x1000, 1, quoter);
    for (const QSize size : {QSize(500, 900), QSize(1280, 720)}) {
        window_->navigator->resize(size);
        // Lets the layout take the new size before a sheet is opened on top of it.
        QCoreApplication::processEvents();
        for (bool dark : {false, true}) {
            VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(dark));
            std::shared_ptr<CreateOutcome> out = open(offer, userOf(firmA, quoter));
            type(QStringLiteral("A competitor offered 6% less for the same tank; the customer orders every year."));
            // The condition never holds, so this is a fixed pause in which the sheet's entrance
            // can finish.
            testsupport::waitUntil([] { return false; }, 600);
            // The first round, for example, writes
            // discount-request-create-sheet-500x900-light.png.
            window_->navigator->grab().save(QDir(dir).filePath(
                QStringLiteral("discount-request-create-sheet-%1x%2-").arg(size.width()).arg(size.height())
                + (dark ? QStringLiteral("dark") : QStringLiteral("light")) + QStringLiteral(".png")));
            find<QAbstractButton>("discountRequestCancelButton")->click();
            // The outcome is shared with the running sheet and marked done once that ends; the
            // pause after it leaves time for the closing animation.
            ASSERT_TRUE(testsupport::waitUntil([&] { return out->done; }));
            testsupport::waitUntil([] { return false; }, 400);
        }
    }
    // The last round leaves the dark theme set for the whole process, so the light one is
    // restored.
    VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(false));
}

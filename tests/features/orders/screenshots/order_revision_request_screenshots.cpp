/*
 * Walks through a revision request as a production user and saves two pictures per theme: the
 * configurator, then the sheet of sibling orders over it. Three orders are stored once and the
 * user signs in once, before the loop. Each pass opens the first order, requests the revision,
 * submits the configurator and ticks one sibling. Every step waits for the widget the next one
 * needs.
 */
#include "tests/features/orders/ui/order_revision_launch_fixture.h"
#include "ui/theme/app_font_loader.h"
#include "ui/theme/korvaline_vyrel_theme.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QDir>

namespace {

using namespace features;
using namespace features::orders;
using orderstest::OrderRevisionLaunchTest;
using testsupport::waitUntil;

// The configurator in revision mode as the production staff see it (no prices), and the
// siblings sheet over it with one of two orders ticked.
TEST_F(OrderRevisionLaunchTest, Capture)
{
    const QString dir = qEnvironmentVariable("KORVALINE_SCREENSHOT_DIR");
    ASSERT_FALSE(dir.isEmpty());
    AppFontLoader::ensureLoaded();
    // The revision is requested on the first order, which leaves o2 and o3 as the two siblings for
    // the sheet.
    const Order first = approvedUnit(QStringLiteral("o1"), 1, 3000);
    Order second = approvedUnit(QStringLiteral("o2"), 2, 3001);
    Order third = approvedUnit(QStringLiteral("o3"), 3, 3002);
    third.volume = 12.5;
    for (const Order &order : {first, second, third})
        seedOrder(order);
    signInUser(QStringLiteral("producer@a.test"));
    for (bool dark : {false, true}) {
        VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(dark));
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        OrderDetailPage *detail = openDetail(first);
        ASSERT_TRUE(detail);
        // Set while the detail page is still on top, so the configurator opens at its final size.
        window_->navigator->resize(1280, 900);
        pressOnTop(QStringLiteral("orderPrimary_requestRevision"));
        ASSERT_TRUE(waitUntil([&] { return configurator() != nullptr; }));
        // The route's entrance settles before the picture is taken.
        waitUntil([] { return false; }, 700);
        window_->navigator->grab().save(QDir(dir).filePath(QStringLiteral("order-revision-configurator-%1.png").arg(theme)));

        pressSubmit(configurator());
        // The row's presence is the sign that the sheet has been filled; a press before that would
        // have no row to hit.
        ASSERT_TRUE(waitUntil([&] { return onTop<QWidget>(QStringLiteral("orderRevisionSiblingRow_o2")) != nullptr; }));
        pressOnTop(QStringLiteral("orderRevisionSiblingRow_o2"));
        waitUntil([] { return false; }, 700);
        window_->navigator->grab().save(QDir(dir).filePath(QStringLiteral("order-revision-siblings-sheet-%1.png").arg(theme)));
        // The window goes while the sheet is still unconfirmed, so the dark pass starts again from
        // the orders as they were stored.
        window_.reset();
    }
    VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(false));
}

} // namespace

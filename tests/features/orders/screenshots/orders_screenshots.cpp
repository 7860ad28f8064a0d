/*
 * Drives the orders list through its states and saves a picture of each in both themes: empty,
 * filled at two widths, with the status sheet open, and without search results. Orders, search
 * text and filter are put straight into the shared controller, with no back end involved in these
 * steps. Since the controller keeps its state between captures, each pass clears what the one
 * before left behind.
 */
#include "common/inputs/app_enum_picker_option_item.h"
#include "features/orders/list/widgets/orders_vyrel_status_filter.h"
#include "features/orders/list/widgets/orders_vyrel_status_filter_sheet.h"
#include "tests/features/orders/ui/orders_ui_fixture.h"
#include "ui/theme/app_font_loader.h"

#include <QDir>
#include <QTest>

// The orders tab with every badge kind, empty, without results and with its status sheet open,
// for the README's screenshots.
class OrdersScreenshots : public OrdersUiFixture {
protected:
    // A rows value of 0 means that no cards are expected and the wait for them is skipped. The
    // window stays open afterwards, and the status sheet is later opened in it.
    void capture(const QString &name, bool dark, int rows, QSize size = QSize(1280, 900))
    {
        VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(dark));
        showPage(size);
        if (rows > 0)
            waitForCards(rows);
        // The list's entrance settles before the picture is taken.
        testsupport::waitUntil([] { return false; }, 600);
        window_->navigator->grab().save(QDir(dir_).filePath(name + QStringLiteral(".png")));
    }

    // Read when the fixture is constructed, so it is set before the test body checks it.
    QString dir_ = qEnvironmentVariable("KORVALINE_SCREENSHOT_DIR");
};

TEST_F(OrdersScreenshots, Capture)
{
    ASSERT_FALSE(dir_.isEmpty());
    AppFontLoader::ensureLoaded();
    LabelTranslation::setCurrentLanguage(QStringLiteral("en"));
    auth::CurrentUser::setForTesting(manager());
    for (bool dark : {false, true}) {
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        // The light pass ends with a search that matches nothing; left in place, it would also
        // hide the orders of the dark pass.
        controller().clearSearchQuery();
        controller().setOrdersForTesting({});
        capture(QStringLiteral("orders-empty-1280x900-") + theme, dark, 0);
        controller().setOrdersForTesting(everyBadge(), {manager()}, {QStringLiteral("approved")}, {QStringLiteral("completed")});
        capture(QStringLiteral("orders-1920x900-") + theme, dark, 6, QSize(1920, 900));
        // The narrower capture comes last because the sheet picture below reuses its window and
        // carries the same size in its name.
        capture(QStringLiteral("orders-1280x900-") + theme, dark, 6);
        QTest::mouseClick(page_->statusFilter(), Qt::LeftButton);
        testsupport::waitUntil([&] { return window_->find<OrdersVyrelStatusFilterSheet>() != nullptr; });
        window_->find<OrdersVyrelStatusFilterSheet>()->option(OrderListStatusFilter::onHold)->click();
        window_->find<OrdersVyrelStatusFilterSheet>()->option(OrderListStatusFilter::cancelled)->click();
        testsupport::waitUntil([] { return false; }, 600);
        window_->navigator->grab().save(QDir(dir_).filePath(QStringLiteral("orders-filter-sheet-1280x900-") + theme + QStringLiteral(".png")));
        // With the filter reset, the search text alone is what empties the list in the next
        // picture.
        controller().setStatusFilterSelection(OrderListStatusFilterSelection());
        controller().setSearchQuery(QStringLiteral("no such customer"));
        capture(QStringLiteral("orders-no-results-1280x900-") + theme, dark, 0);
    }
    controller().clearSearchQuery();
}

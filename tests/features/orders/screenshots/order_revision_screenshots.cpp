/*
 * Saves three pictures per theme: the sales set-up of a requested revision, the detail of a
 * pending one and the detail of an approved one. The states are prepared once as values; inside
 * the loop the matching order and revision are stored just before each page is opened. The
 * fixture's own order member is part of that state, so it is switched for the approved picture and
 * switched back at the end of the pass.
 */
#include "tests/features/orders/ui/order_revision_screens_fixture.h"
#include "ui/theme/app_font_loader.h"
#include "ui/theme/korvaline_vyrel_theme.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QDir>

namespace {

// The revision screens for the README's screenshots: the sales set-up of a requested revision,
// and the revision detail waiting for the customer and after his approval, as the founder sees
// them.
TEST_F(OrderRevisionScreensTest, Capture)
{
    const QString dir = qEnvironmentVariable("KORVALINE_SCREENSHOT_DIR");
    ASSERT_FALSE(dir.isEmpty());
    AppFontLoader::ensureLoaded();
    order.customerTitle = QStringLiteral("Kaya Tarım Ürünleri A.Ş.");
    seedOrder(order);
    OrderRevision requested = aRevision(OrderRevisionStatus::pendingOffer);
    requested.requestedConfiguration.aHalf = 1;
    requested.requestedConfiguration.hHalf = 1;
    OrderRevision pending = aRevision(OrderRevisionStatus::pendingCustomerApproval);
    // Copied from the pending revision, so the two differ only in the status and the approval
    // fields.
    OrderRevision approved = pending;
    approved.status = OrderRevisionStatus::approved;
    approved.customerApprovedAt = at(40);
    approved.customerApprovedByUserId = ownerA;
    Order revised = order;
    revised.activeRevisionNumber = 1;
    revised.activeSourceOfferId = revisionOffer.id;

    // Also drops the window, so a page pointer obtained before this call must not be used after
    // it.
    const auto save = [&](const QString &name, bool dark) {
        // The route's entrance settles before the picture is taken.
        waitUntil([] { return false; }, 700);
        window_->navigator->grab().save(QDir(dir).filePath(
            QStringLiteral("%1-%2.png").arg(name, dark ? QStringLiteral("dark") : QStringLiteral("light"))));
        window_.reset();
    };
    signInUser(QStringLiteral("owner@a.test"));
    for (bool dark : {false, true}) {
        VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(dark));

        seedRevision(requested);
        OrderRevisionSalesSetupPage *setup = openSalesSetup(base, requested);
        ASSERT_TRUE(setup);
        // The numbering arrives after the page has opened; a picture taken earlier would show the
        // form still filling.
        ASSERT_TRUE(waitUntil([&] { return !setup->isHydratingNumbering(); }));
        window_->navigator->resize(520, 1250);
        save(QStringLiteral("order-revision-sales-setup"), dark);

        // In the dark pass the store still holds the revised order from the light one, so the
        // unrevised order is written back first.
        seedOrder(order);
        seedRevision(pending);
        OrderRevisionDetailPage *page = openDetail(pending);
        ASSERT_TRUE(page);
        ASSERT_TRUE(waitUntil([&] { return !page->isLoading(); }));
        window_->navigator->resize(520, 1500);
        save(QStringLiteral("order-revision-detail-pending"), dark);

        seedOrder(revised);
        seedRevision(approved);
        // openDetail is given only the revision, so the fixture's order is brought in line with
        // the stored one before the call.
        order = revised;
        page = openDetail(approved);
        ASSERT_TRUE(page);
        ASSERT_TRUE(waitUntil([&] { return !page->isLoading(); }));
        window_->navigator->resize(520, 1500);
        save(QStringLiteral("order-revision-detail-approved"), dark);
        // These are the two fields in which revised differs from order. Clearing them lets the
        // dark pass start without an active revision.
        order.activeRevisionNumber = 0;
        order.activeSourceOfferId.reset();
    }
    VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(false));
}

} // namespace

/*
 * Takes eight pictures of the order detail page, each in the light and the dark theme, and saves
 * them as PNG files in the directory named by an environment variable. The orders are built once,
 * as plain values, before the loop. Each pass then sets the theme, stores the order, switches the
 * user if needed, opens the page, runs the shot's optional sheet step and grabs the navigator. The
 * window is dropped after each picture, so no page lives through a change of theme or user.
 */
#include "features/orders/detail/order_detail_workflow_ops.h"
#include "tests/features/orders/ui/order_detail_page_fixture.h"
#include "ui/theme/app_font_loader.h"
#include "ui/theme/korvaline_vyrel_theme.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QDir>

#include <functional>

namespace {

// The order detail screen and its sheets for the README's screenshots: a pending order as the
// manager sees it, one in production, one on hold and one rejected; then the rejection, hold,
// completion-notes and more-actions sheets over them.
TEST_F(OrderDetailPageTest, Capture)
{
    const QString dir = qEnvironmentVariable("KORVALINE_SCREENSHOT_DIR");
    // An empty path would make QDir mean the current directory, and the pictures would land there.
    ASSERT_FALSE(dir.isEmpty());
    AppFontLoader::ensureLoaded();
    const auto rename = [&](const QString &uid, const QString &name) {
        succeed(store->doc(QStringLiteral("companies/%1/users/%2").arg(firmA, uid)).update({{QStringLiteral("name"), name}}));
    };
    rename(ownerA, QStringLiteral("Selin Aydın"));
    rename(quoter, QStringLiteral("Murat Koç"));
    rename(producer, QStringLiteral("Emre Yıldız"));

    // Takes the order by value, so the caller's order stays as it was and the filled-in copy is
    // returned. The loop needs a reference to change the entries themselves; an order without
    // completed stages passes through it untouched.
    const auto dressed = [&](Order order) {
        order.customerTitle = QStringLiteral("Kaya Tarım Ürünleri A.Ş.");
        order.city = QStringLiteral("Konya");
        order.contactName = QStringLiteral("Ayşe Kaya");
        order.contactPhone = QStringLiteral("+905321234567");
        order.specialNotes = QStringLiteral("Delivery to the site in May");
        for (OrderProductionStageEntry &e : order.completedProductionStages)
            e.enteredByUserName = QStringLiteral("Emre Yıldız");
        return order;
    };
    Order pending = dressed(pendingOrder());
    Order inProduction = dressed(approvedOrder(2));
    Order held = dressed(approvedOrder(1));
    held.isOnHold = true;
    held.holdReason = OrderHoldReason::customerWantsLaterAssembly;
    held.holdNotes = QStringLiteral("Customer asks for June");
    held.holdSetByUserId = ownerA;
    held.holdSetAt = at(3600000000LL);
    Order rejected = dressed(pendingOrder());
    // A rejection is stored as a cancelled order whose earlier status was pendingApproval.
    rejected.status = OrderStatus::cancelled;
    rejected.statusBeforeCancel = QStringLiteral("pendingApproval");
    rejected.cancelledByUserId = ownerA;
    rejected.cancelledAt = at(7200000000LL);
    rejected.cancellationReason = QStringLiteral("The customer chose a smaller tank.");

    // An empty sheet means the page itself is the picture; otherwise the function gets the opened
    // page and brings up what is to be shown over it.
    struct Shot {
        const char *name;
        Order order;
        const char *email;
        std::function<void(OrderDetailPage *)> sheet;
    };
    const QList<Shot> shots{
        {"pending-manager", pending, "owner@a.test", {}},
        {"in-production", inProduction, "producer@a.test", {}},
        {"on-hold", held, "owner@a.test", {}},
        {"rejected", rejected, "owner@a.test", {}},
        {"reject-sheet", pending, "owner@a.test", [this](OrderDetailPage *page) {
             // Submit is pressed straight after the sheet is opened, with no reason entered, so
             // the picture shows the sheet as that press leaves it.
             pressMoreAction(page, QStringLiteral("reject"));
             pressOnTop(QStringLiteral("orderRejectSubmitButton"));
         }},
        {"hold-sheet", inProduction, "owner@a.test", [this](OrderDetailPage *page) {
             pressMoreAction(page, QStringLiteral("setHold"));
             pressOnTop(QStringLiteral("orderHoldReason_other"));
         }},
        {"notes-sheet", dressed(approvedOrder(3)), "owner@a.test",
         [this](OrderDetailPage *page) { press(page, QStringLiteral("orderCompleteStageButton")); }},
        {"more-actions", inProduction, "owner@a.test",
         [this](OrderDetailPage *page) { press(page, QStringLiteral("moreActionsButton")); }},
    };
    // Each shot switches straight to its user: signing out between shots left later pages without
    // their user.
    QString signedIn;
    for (const Shot &shot : shots) {
        for (bool dark : {false, true}) {
            VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(dark));
            seedOrder(shot.order);
            // The run signs in three times: for the first shot, for the producer's shot and for
            // the owner's shot after it. The dark pass of a shot keeps the user of its light pass.
            if (signedIn != QString::fromLatin1(shot.email)) {
                signedIn = QString::fromLatin1(shot.email);
                signIn(signedIn);
            }
            OrderDetailPage *page = openPage(shot.order);
            ASSERT_TRUE(page);
            // The size is set before the sheet step, so the sheet is laid out at its final size.
            // Shots without a sheet get the taller window.
            window_->navigator->resize(520, shot.sheet ? 1000 : 1700);
            if (shot.sheet)
                shot.sheet(page);
            // The route's entrance settles before the picture is taken.
            waitUntil([] { return false; }, 700);
            window_->navigator->grab().save(QDir(dir).filePath(
                QStringLiteral("order-detail-%1-%2.png").arg(QString::fromLatin1(shot.name), dark ? QStringLiteral("dark") : QStringLiteral("light"))));
            window_.reset();
        }
    }
    // The theme scope outlives this test, so the light theme is put back for whatever runs next.
    VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(false));
}

} // namespace

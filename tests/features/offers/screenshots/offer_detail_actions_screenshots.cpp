/*
 * Puts two sets of offer action buttons, one with staff rights and one with manager rights, on the
 * fixture's host and saves them in both themes. It then opens the manager's more-actions sheet and
 * saves that as well. The order at the end of a round matters: the sheet is closed first, and only
 * then are the buttons that opened it deleted.
 */
#include "tests/features/offers/ui/offer_detail_actions_fixture.h"
#include "ui/theme/app_font_loader.h"
#include "ui/theme/app_surface_colors.h"

#include <QDir>
#include <QVBoxLayout>

namespace {

// The action controls of a staff user with a pending request (shortcut disabled with its hint,
// "more actions") and a manager's more-actions sheet, for the README's screenshots.
TEST_F(OfferDetailActionsTest, Capture)
{
    const QString dir = qEnvironmentVariable("KORVALINE_SCREENSHOT_DIR");
    ASSERT_FALSE(dir.isEmpty());
    AppFontLoader::ensureLoaded();
    window_->navigator->resize(500, 800);
    for (bool dark : {false, true}) {
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(dark));
        QPalette palette = host_->palette();
        palette.setColor(QPalette::Window, AppSurfaceColors::pageColor(dark));
        // The host itself is grabbed, so it needs its own background in the page colour of the
        // current theme.
        host_->setPalette(palette);
        host_->setAutoFillBackground(true);

        DiscountRequest pending;
        pending.id = QStringLiteral("r1");
        // Both capability sets are filled by hand, so the buttons depend on these flags and not on
        // a signed-in user.
        OfferDetailCapabilities staff;
        staff.canManageAccess = true;
        OfferDetailCapabilities manager;
        manager.canEditPricing = true;
        manager.canManageAccess = true;
        manager.canDelete = true;
        manager.canOpenPdf = true;
        auto *column = new QWidget(host_);
        auto *layout = new QVBoxLayout(column);
        layout->setContentsMargins(16, 16, 16, 16);
        layout->setSpacing(24);
        // The pending request is what disables the shortcut here; the manager's buttons below get
        // std::nullopt in its place.
        layout->addWidget(new OfferDetailActionButtons({host_->offer(), staff, pending, true}, {}));
        auto *managerButtons = new OfferDetailActionButtons({host_->offer(), manager, std::nullopt, true}, {});
        layout->addWidget(managerButtons);
        layout->addStretch(1);
        column->setGeometry(host_->rect());
        // A child added to a parent that is already visible stays hidden until it is shown
        // explicitly.
        column->show();
        QCoreApplication::processEvents();
        host_->grab().save(QDir(dir).filePath(QStringLiteral("offer-detail-actions-500x800-") + theme + ".png"));

        managerButtons->openMoreActions();
        testsupport::waitUntil([] { return false; }, 600);
        // The sheet lies above the host in the navigator, so the navigator is grabbed here and not
        // the host as before.
        window_->navigator->grab().save(
            QDir(dir).filePath(QStringLiteral("offer-detail-more-actions-500x800-") + theme + ".png"));
        // Going back closes the sheet, and the pause lets it leave while its buttons still exist.
        window_->navigator->handleBackRequest();
        testsupport::waitUntil([] { return false; }, 400);
        // Takes both sets of buttons with it. Otherwise the old column would stay on the host
        // beneath the next round's.
        delete column;
    }
}

} // namespace

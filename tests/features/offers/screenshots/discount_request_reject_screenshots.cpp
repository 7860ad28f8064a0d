/*
 * Saves two pictures per theme. The first is a free-standing panel with the pending banner above
 * the request history; the second is the reject sheet on the fixture's page after a submit with a
 * blank reason. The panel lives for one round only, and the sheet is cancelled and awaited at the
 * end of the round, so the next theme starts with new widgets.
 */
#include "features/offers/widgets/discount_request_history_section.h"
#include "features/offers/widgets/discount_request_pending_banner.h"
#include "tests/features/offers/ui/discount_request_fixture.h"
#include "ui/theme/app_font_loader.h"
#include "ui/theme/app_surface_colors.h"

#include <QDir>
#include <QVBoxLayout>

// The pending banner, the history and the reject sheet, for the README's screenshots.
TEST_F(DiscountRequestRejectSheetTest, Capture)
{
    const QString dir = qEnvironmentVariable("KORVALINE_SCREENSHOT_DIR");
    ASSERT_FALSE(dir.isEmpty());
    AppFontLoader::ensureLoaded();
    for (bool dark : {false, true}) {
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(dark));

        // Lives on the stack and owns the layout and the widgets added to it, so all of them go at
        // the end of the round.
        QWidget panel;
        panel.setObjectName(QStringLiteral("discountRequestScreenshotPanel"));
        panel.setAutoFillBackground(true);
        QPalette palette = panel.palette();
        // The panel has no page behind it, so it must paint the page colour itself; otherwise the
        // grab would show the default window background.
        palette.setColor(QPalette::Window, AppSurfaceColors::pageColor(dark));
        panel.setPalette(palette);
        auto *column = new QVBoxLayout(&panel);
        column->setContentsMargins(16, 16, 16, 16);
        column->setSpacing(20);
        DiscountRequest pending = request("p", DiscountRequestStatus::pending);
        pending.reason = QStringLiteral("Long-standing customer; a competitor offered 6% less for the same tank.");
        column->addWidget(new DiscountRequestPendingBanner({.request = pending,
                                                            .requesterName = QStringLiteral("Selin Sales"),
                                                            .managerName = QStringLiteral("Mert Manager"),
                                                            .canFulfill = true,
                                                            .canReject = true}));
        column->addWidget(new DiscountRequestHistorySection({rejected("r"), completed("c")}, "en", nameOf));
        // Takes up the spare height, so banner and history keep their natural size at the top.
        column->addStretch(1);
        panel.resize(420, 900);
        panel.show();
        // Handles the pending show and layout events, so the grab sees the final positions.
        QCoreApplication::processEvents();
        panel.grab().save(QDir(dir).filePath(QStringLiteral("discount-request-banner-history-420x900-") + theme + ".png"));

        std::shared_ptr<RejectOutcome> out = open(page_);
        // A single blank is not an empty field but still holds no reason. The submit leaves the
        // sheet open, which is why the cancel button can be pressed afterwards.
        field()->setText(QStringLiteral(" "));
        press("discountRequestRejectSubmitButton");
        testsupport::waitUntil([] { return false; }, 600);
        window_->navigator->grab().save(QDir(dir).filePath(QStringLiteral("discount-request-reject-sheet-500x800-") + theme + ".png"));
        press("discountRequestRejectCancelButton");
        // Waiting for the outcome, then for the closing animation, keeps this sheet out of the
        // next round's picture.
        ASSERT_TRUE(testsupport::waitUntil([&] { return out->done; }));
        testsupport::waitUntil([] { return false; }, 400);
    }
}

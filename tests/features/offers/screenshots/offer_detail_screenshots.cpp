/*
 * Saves the offer detail page for two accounts in two themes, four pictures in all. The offer, the
 * user names and two discount requests are written to the test store first, and the page is then
 * opened as a signed-in user would open it. Every round signs in, opens a new page, waits for its
 * parts, takes the picture, drops the window and signs out, so no page lives on under another
 * account.
 */
#include "features/offers/widgets/discount_request_history_section.h"
#include "features/offers/widgets/discount_request_pending_banner.h"
#include "tests/features/offers/ui/offer_detail_page_fixture.h"
#include "ui/theme/app_font_loader.h"
#include "ui/theme/korvaline_vyrel_theme.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QDir>

#include <utility>

using testsupport::waitUntil;
using accounts::succeed;

// The offer detail page for the README's screenshots, as the quoting clerk who asked for a
// discount and as the manager who is to answer.
TEST_F(OfferDetailPageTest, Capture)
{
    const QString dir = qEnvironmentVariable("KORVALINE_SCREENSHOT_DIR");
    ASSERT_FALSE(dir.isEmpty());
    AppFontLoader::ensureLoaded();
    // Changes the name in the stored user document, so the pictures show a person's name in place
    // of the fixture's.
    const auto rename = [&](const QString &uid, const QString &name) {
        succeed(store->doc(QStringLiteral("companies/%1/users/%2").arg(firmA, uid)).update({{QStringLiteral("name"), name}}));
    };
    rename(ownerA, QStringLiteral("Selin Aydın"));
    rename(quoter, QStringLiteral("Murat Koç"));
    offer_.customerTitle = QStringLiteral("Kaya Tarım Ürünleri A.Ş.");
    offer_.city = QStringLiteral("Konya");
    offer_.contactName = QStringLiteral("Ayşe Kaya");
    offer_.contactPhone = QStringLiteral("+905321234567");
    offer_.priceExclVat = 212500;
    // Matches the net price with 20% VAT: 212500 * 1.2 = 255000.
    offer_.priceInclVat = 255000;
    offer_.discountPercent = 5;
    offer_.quantity = 2;
    offer_.isOfficial = true;
    offer_.specialNotes = QStringLiteral("Delivery to the site in May");
    // Stored only after all fields are set; later changes to offer_ would not reach the store.
    seed(firmA, offer_);
    // The rejected request fills the history and the pending one the banner; the wait below needs
    // both.
    storeRequest(request(QStringLiteral("dr-old"), DiscountRequestStatus::rejected, 1));
    DiscountRequest pending = request(QStringLiteral("dr-new"), DiscountRequestStatus::pending, 30);
    pending.reason = QStringLiteral("The customer has a competing quote 8% lower.");
    storeRequest(pending);

    for (const auto &[email, name] : {std::pair{QStringLiteral("quoter@a.test"), QStringLiteral("staff")},
                                      std::pair{QStringLiteral("owner@a.test"), QStringLiteral("manager")}}) {
        for (bool dark : {false, true}) {
            // Set before the page is opened, so the page is built in the theme of this round.
            VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(dark));
            signIn(email);
            OfferDetailPage *page = openPage();
            ASSERT_TRUE(page);
            // Far taller than a screen, so that banner, history and meta card fit in one picture.
            window_->navigator->resize(520, 2000);
            // These parts appear only once their data has arrived and are null until then, so the
            // page alone does not mean it is ready.
            ASSERT_TRUE(waitUntil([&] { return page->pendingBanner() && page->historySection() && page->metaCard(); }));
            // The route's entrance settles before the picture is taken.
            waitUntil([] { return false; }, 600);
            window_->navigator->grab().save(QDir(dir).filePath(
                QStringLiteral("offer-detail-%1-%2.png").arg(name, dark ? QStringLiteral("dark") : QStringLiteral("light"))));
            // The window goes before the sign-out, so the open page does not have to react to
            // losing its user.
            window_.reset();
            succeed(controller().signOut());
        }
    }
    VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(false));
}

/*
 * Runs the whole app shell with the offers tab in front and saves it with no offers, with four
 * sample offers at two sizes, and with a search that finds nothing. The shell depends on
 * process-wide state, so the test first installs a fake back end, a manager as current user and a
 * factory for the tab's page, and undoes this at the end. Each capture builds a new shell around
 * the shared offers controller, so what a picture shows is decided by what that controller was
 * given before.
 */
#include "features/shell/pages/app_shell_page.h"
#include "features/shell/pages/app_shell_route.h"
#include "tests/features/offers/ui/offers_ui_fixture.h"
#include "core/firebase/firebase_bootstrap.h"
#include "features/auth/utils/current_user.h"
#include "ui/navigation/app_root_navigator.h"
#include "ui/shell/app_shell_controller.h"
#include "ui/theme/app_font_loader.h"

#include <QDir>
#include <QVBoxLayout>

namespace {

// Four offers that differ in what a row has to show: a very long customer name, a discount, a
// margin, another currency, and one plain offer. The ids matter, as the test ties badges and an
// active order to them.
QList<Offer> sampleOffers()
{
    // Sets the fields common to all offers. The gross price is the net price plus 20%, so 61200
    // becomes 73440; discounts set afterwards do not change either figure.
    auto make = [](const QString &id, const QString &number, const QString &customer, double volume,
                   double price, int day) {
        Offer o;
        o.id = id;
        o.offerNumber = number;
        o.customerTitle = customer;
        o.volume = volume;
        o.priceExclVat = price;
        o.priceInclVat = price * 1.2;
        // Only the day in July 2025 varies. The sample runs from the 3rd down to the 1st, and c
        // and d share the same moment.
        o.date = QDateTime(QDate(2025, 7, day), QTime(10, 0));
        o.material = QStringLiteral("Galvaniz");
        return o;
    };
    Offer a = make("a", "2025-0042", "Demirtaş Yapı İnşaat Taahhüt Sanayi ve Ticaret Ltd. Şti.", 13.99, 184250, 3);
    a.discountPercent = 8;
    a.isOfficial = true;
    Offer b = make("b", "2025-0041", "Kaya Tarım", 48, 412900.5, 2);
    b.isStainless = true;
    b.isVatFree = true;
    b.additionalMarginPercent = 5;
    Offer c = make("c", "2025-0040", "Yıldız Otel", 120, 905000, 1);
    c.currency = QStringLiteral("EUR");
    c.discountAmountInclVat = 2500;
    Offer d = make("d", "2025-0039", "Özkan Gıda", 6.48, 61200, 1);
    return {a, b, c, d};
}

} // namespace

// The offers tab with offers, empty and without results, for the README's screenshots.
class OffersScreenshots : public OffersUiFixture {
protected:
    void capture(const QString &name, bool dark, QSize size = {1280, 720})
    {
        VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(dark));
        // Drops the controller of the previous picture, so the new shell does not start with its
        // tab selection.
        AppShellController::resetForTesting();
        // The window, with the navigator and shell inside it, is destroyed when the function
        // returns, so each picture starts from nothing.
        QWidget window;
        window.resize(size);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        AppNavigator *navigator = createRootNavigator(&window);
        layout->addWidget(navigator);
        navigator->push(shell::makeAppShellRoute(), false);
        window.show();
        // The shell opens the user's default tab after its first frame; then the offers tab.
        testsupport::waitUntil([] { return false; }, 200);
        AppShellController::instance().selectTab(AppShellController::kOffersTab);
        testsupport::waitUntil([&] {
            // Looked up again on every try, because the list does not exist until the tab's page
            // has been built.
            auto *list = window.findChild<AnimatedItemListView *>(QStringLiteral("offersList"));
            // Counts what is left after the search. The empty and the no-results picture both give
            // 0, and then it is enough that the list exists.
            const int expected = int(controller().filteredOffers(false).size());
            // With four offers the list must have four rows and row 3, the last, must have stopped
            // moving; a grab before that would show rows half faded or shifted.
            return list && (expected == 0 || (list->rowCount() == expected && !list->isRowAnimating(expected - 1)));
        });
        // The shell's own entrance settles before the picture is taken.
        testsupport::waitUntil([] { return false; }, 600);
        window.grab().save(QDir(dir_).filePath(name + QStringLiteral(".png")));
    }

    QString dir_ = qEnvironmentVariable("KORVALINE_SCREENSHOT_DIR");
};

TEST_F(OffersScreenshots, Capture)
{
    ASSERT_FALSE(dir_.isEmpty());
    AppFontLoader::ensureLoaded();
    LabelTranslation::setCurrentLanguage(QStringLiteral("en"));
    // The shell shows the offers tab to a manager of a firm whose back end is up.
    FirebaseBootstrap::resetForTesting();
    // The fake platform answers true at once and its start-up task finishes immediately, so no
    // real Firebase is contacted. It has to be in place before initialize() runs.
    FirebaseBootstrap::setPlatformForTesting(FirebaseBootstrap::Platform{
        [] { return true; }, []() -> QCoro::Task<void> { co_return; }});
    QCoro::waitFor(FirebaseBootstrap::initialize());
    auth::CurrentUser::setForTesting(
        auth::AppUser(QStringLiteral("u1"), QStringLiteral("Ada"), QStringLiteral("ada@example.org")).withIsManager(true));
    // Registered before the first shell is built, since the shell asks the factory for the tab's
    // page.
    shell::AppShellPage::setTabPageFactory(AppShellController::kOffersTab, [] { return new OffersListPage; });

    // Refers to the sample offer c, which also gets the accepted badge below; a is pending, while
    // b and d show no badge.
    controller().setActiveOrderOfferIds({QStringLiteral("c")});
    controller().setDiscountBadgesForTesting({{QStringLiteral("a"), DiscountRequestListBadgeStatus::pending},
                                              {QStringLiteral("c"), DiscountRequestListBadgeStatus::accepted}});
    for (bool dark : {false, true}) {
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        // The dark round would otherwise begin with the light round's search text still filtering
        // the list.
        controller().clearSearchQuery();
        controller().setOffersForTesting({});
        capture(QStringLiteral("offers-empty-1280x720-") + theme, dark);
        controller().setOffersForTesting(sampleOffers());
        capture(QStringLiteral("offers-1280x720-") + theme, dark);
        capture(QStringLiteral("offers-500x800-") + theme, dark, {500, 800});
        // The four offers stay loaded and only the filter hides them, which is what sets this
        // picture apart from the empty one.
        controller().setSearchQuery(QStringLiteral("no such customer"));
        capture(QStringLiteral("offers-no-results-1280x720-") + theme, dark);
    }
    // Undoes the process-wide settings, so tests that run later see no search, tab page, user,
    // back end or shell from here.
    controller().clearSearchQuery();
    shell::AppShellPage::setTabPageFactory(AppShellController::kOffersTab, {});
    auth::CurrentUser::setForTesting(std::nullopt);
    FirebaseBootstrap::resetForTesting();
    AppShellController::resetForTesting();
}

/*
 * Drives the offers list page through its controller and checks what the user sees: which state
 * the body shows, what the count badge says, what a card displays, when a card can be tapped and
 * how the period filter behaves. Offers, loading, deleting and discount badges are fed straight
 * into the controller, and the page follows its changes. Cards appear only after the list has
 * synced, so the tests go through waitForCards before they read one. Hooks are the exception to
 * live updates: a page has to be rebuilt to notice them.
 */
#include "common/inputs/app_enum_picker_option_item.h"
#include "common/widgets/app_vyrel_count_badge.h"
#include "features/offers/widgets/offer_vyrel_list_card_footer.h"
#include "features/offers/widgets/offer_vyrel_tinted_badge.h"
#include "features/offers/widgets/offer_vyrel_volume_leading.h"
#include "features/offers/widgets/offers_list_search_field.h"
#include "features/offers/widgets/offers_vyrel_period_filter.h"
#include "features/offers/widgets/offers_vyrel_period_filter_sheet.h"
#include "tests/features/offers/ui/offers_ui_fixture.h"
#include "ui/navigation/app_navigator.h"

#include <QLabel>
#include <QLineEdit>

namespace {

// Texts of the footer's badges in display order, so that one comparison covers which badges there
// are, their order and the absence of others.
QStringList badgeLabels(const OfferVyrelListCardFooter *footer)
{
    QStringList labels;
    for (const OfferVyrelTintedBadge *badge : footer->badges())
        labels << badge->label();
    return labels;
}

} // namespace

TEST_F(OffersUiFixture, EmptyListAndHiddenListAreDifferentStatesAndOnlyTheLatterCounts)
{
    // Loading has to be switched off explicitly: an empty list counts as empty only once loading
    // is over, otherwise the body could still be showing the skeleton.
    controller().setLoadingForTesting(false);
    OffersListPage *page = showPage();
    EXPECT_EQ(page->body()->shown(), OffersVyrelListBody::Shown::empty);
    EXPECT_TRUE(page->countBadge()->isHidden());
    EXPECT_TRUE(page->findChild<QWidget *>(QStringLiteral("offersEmpty")));

    controller().setOffersForTesting({offer("a", "Demir Yapı"), offer("b", "Kaya Tarım", "1002")});
    waitForCards(2);
    EXPECT_EQ(page->body()->shown(), OffersVyrelListBody::Shown::list);
    // The same badge object is read through the rest of the test, as the page keeps it and only
    // updates its number.
    auto *count = static_cast<AppVyrelCountBadge *>(page->countBadge());
    EXPECT_FALSE(count->isHidden());
    EXPECT_EQ(count->count(), 2);

    // Typing in the search box sets the controller's search; nothing matches.
    QTest::keyClicks(page->searchField()->editor(), QStringLiteral("zzz"));
    EXPECT_EQ(controller().searchQuery(), "zzz");
    EXPECT_EQ(page->body()->shown(), OffersVyrelListBody::Shown::noResults);
    EXPECT_TRUE(page->findChild<QWidget *>(QStringLiteral("offersNoResults")));
    EXPECT_FALSE(count->isHidden());
    // The badge counts the offers left after the search, not the stored ones. Two offers with no
    // match give a visible 0, whereas a list without offers hides the badge altogether.
    EXPECT_EQ(count->count(), 0);

    page->searchField()->clearButton()->click();
    EXPECT_TRUE(controller().searchQuery().isEmpty());
    waitForCards(2);
    EXPECT_EQ(count->count(), 2);
}

TEST_F(OffersUiFixture, LoadingShowsTheSkeletonAndNoCountEvenWithOldOffers)
{
    controller().setOffersForTesting({offer("a", "Demir Yapı")});
    // The offer set above stays in the controller, so this shows that the loading flag wins over
    // data already there. Once it is cleared, the same offer appears without being set again.
    controller().setLoadingForTesting(true);
    OffersListPage *page = showPage();
    EXPECT_EQ(page->body()->shown(), OffersVyrelListBody::Shown::skeleton);
    EXPECT_TRUE(page->countBadge()->isHidden());

    controller().setLoadingForTesting(false);
    waitForCards(1);
    EXPECT_FALSE(page->countBadge()->isHidden());
}

TEST_F(OffersUiFixture, CardShowsThePriceTheCustomerIsQuotedWithItsBadges)
{
    Offer vatFree = offer("free", "Demir Yapı");
    vatFree.isVatFree = true;
    vatFree.discountPercent = 10;
    vatFree.isOfficial = true;
    Offer withVat = offer("vat", "Kaya Tarım", "1002");
    withVat.additionalAmountInclVat = 1500.4;
    withVat.currency = QStringLiteral("EUR");
    withVat.isStainless = true;
    controller().setOffersForTesting({vatFree, withVat});
    showPage();
    const QList<OfferVyrelListCard *> cards = waitForCards(2);
    ASSERT_EQ(cards.size(), 2);

    // The fixture's offers hold 100,000 without VAT and 120,000 with it. The VAT-free card shows
    // the first figure as stored: its 10 percent discount adds a badge but is not taken off the
    // price again.
    EXPECT_EQ(cards[0]->footer()->priceLabel()->text(), "100,000.00");
    EXPECT_EQ(cards[0]->footer()->currencyLabel()->text(), "TL");
    EXPECT_EQ(badgeLabels(cards[0]->footer()), QStringList({"-10%", "VAT Excluded"}));
    ASSERT_TRUE(cards[0]->leading()->officialBadge());
    EXPECT_EQ(cards[0]->leading()->materialBadge()->label(), LabelTranslation::translate("material_galvanized"));

    // The price with VAT is shown as stored. The extra amount of 1500.4 is not added on top, and
    // EUR changes only the label, with no conversion of the 120,000.
    EXPECT_EQ(cards[1]->footer()->priceLabel()->text(), "120,000.00");
    EXPECT_EQ(cards[1]->footer()->currencyLabel()->text(), "EUR");
    // Badge amounts are rounded to whole units, so 1500.4 becomes 1,500. The offer has no discount
    // and is not VAT-free, so no further badge follows.
    EXPECT_EQ(badgeLabels(cards[1]->footer()), QStringList({"+1,500 EUR"}));
    EXPECT_FALSE(cards[1]->leading()->officialBadge());
    EXPECT_EQ(cards[1]->leading()->materialBadge()->label(), LabelTranslation::translate("material_stainless"));
    // Signed out: no prepared-by line and, without an order, no row for it.
    EXPECT_FALSE(cards[1]->preparedByLabel());
    EXPECT_FALSE(cards[1]->ordersBadge());
}

TEST_F(OffersUiFixture, PendingRequestSitsOnTopAndADecidedOneInTheFooter)
{
    controller().setOffersForTesting({offer("a", "Demir Yapı")});
    controller().setActiveOrderOfferIds({QStringLiteral("a")});
    controller().setDiscountBadgesForTesting({{QStringLiteral("a"), DiscountRequestListBadgeStatus::pending}});
    showPage();
    OfferVyrelListCard *card = waitForCards(1).value(0);
    ASSERT_TRUE(card);
    ASSERT_TRUE(card->pendingBadge());
    EXPECT_EQ(card->pendingBadge()->label(), "Discount pending");
    // While the request is pending its badge sits on the card itself; the footer must not repeat
    // it.
    EXPECT_TRUE(badgeLabels(card->footer()).isEmpty());
    // An active order gives the row of the orders badge alone while signed out.
    ASSERT_TRUE(card->ordersBadge());
    EXPECT_FALSE(card->preparedByLabel());

    controller().setDiscountBadgesForTesting({{QStringLiteral("a"), DiscountRequestListBadgeStatus::accepted}});
    // A changed badge produces a new card object. Waiting for the row count alone would succeed at
    // once, since there is one row before and after, so the test waits for a different pointer.
    // The old card is only compared here, not read.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        auto *next = waitForCards(1).value(0);
        return next && next != card;
    }));
    card = waitForCards(1).value(0);
    EXPECT_FALSE(card->pendingBadge());
    EXPECT_EQ(badgeLabels(card->footer()), QStringList({"Discount approved"}));
}

TEST_F(OffersUiFixture, CardsOpenTheDetailOnlyWhenADetailScreenIsWired)
{
    controller().setOffersForTesting({offer("a", "Demir Yapı")});
    OffersListPage *page = showPage();
    OfferVyrelListCard *card = waitForCards(1).value(0);
    ASSERT_TRUE(card);
    // SetUp installed empty hooks, so there is nowhere for a tap to lead and the card does not
    // offer one.
    EXPECT_FALSE(card->isTappable());

    QStringList opened;
    OffersListController::Hooks hooks;
    // Records the id instead of opening a page and finishes without suspending, so the length of
    // the list tells how many taps got through.
    hooks.openOfferDetail = [&opened](QWidget *, Offer o) -> QCoro::Task<void> {
        opened << o.id;
        co_return;
    };
    OffersListController::setHooks(hooks);
    // A new page reads the hooks anew.
    window_.reset();
    page = showPage();
    card = waitForCards(1).value(0);
    ASSERT_TRUE(card && card->isTappable());
    QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
    ASSERT_TRUE(testsupport::waitUntil([&] { return opened.size() == 1; }));
    EXPECT_EQ(opened.first(), "a");

    // While an offer is being deleted the page takes no input.
    controller().setDeletingForTesting(true);
    EXPECT_TRUE(page->inputBlocker()->isVisible());
    // The blocker covers the card, so the click goes to the blocker at the point above the card's
    // centre: card coordinates are mapped to the screen and from there into the blocker's own.
    QTest::mouseClick(page->inputBlocker(), Qt::LeftButton, {},
                      page->inputBlocker()->mapFromGlobal(card->mapToGlobal(card->rect().center())));
    // An opening that slipped through could arrive with a later event. Handling events first makes
    // the unchanged count meaningful.
    QCoreApplication::processEvents();
    EXPECT_EQ(opened.size(), 1);
    controller().setDeletingForTesting(false);
    EXPECT_FALSE(page->inputBlocker()->isVisible());
}

TEST_F(OffersUiFixture, PeriodSheetReportsOnlyANewChoiceAndAlwaysCloses)
{
    controller().setOffersForTesting({offer("a", "Demir Yapı")});
    OffersListPage *page = showPage();
    OffersVyrelPeriodFilter *trigger = page->periodFilter();
    EXPECT_EQ(trigger->accessibleName(), "Filter");
    EXPECT_EQ(trigger->label(), LabelTranslation::translate("offers_filter_all"));

    // One full round through the sheet: opens it, checks that the option in force is marked,
    // clicks the wanted one and waits until the sheet is gone. The final wait matters for the next
    // round, which would otherwise find the items of the sheet that is still closing.
    auto chooseInSheet = [&](const QString &option, const QString &current) {
        trigger->click();
        QWidget *item = nullptr;
        EXPECT_TRUE(testsupport::waitUntil([&] {
            item = window_->find<QWidget>(QStringLiteral("offersPeriodOption_") + option);
            return item && item->isVisible();
        }));
        const auto *marked = window_->find<AppEnumPickerOptionItem>(QStringLiteral("offersPeriodOption_") + current);
        EXPECT_TRUE(marked && marked->isSelected());
        QTest::mouseClick(item, Qt::LeftButton);
        EXPECT_TRUE(testsupport::waitUntil([&] {
            return !window_->find<QWidget>(QStringLiteral("offersPeriodFilterSheet"));
        }));
    };

    int changes = 0;
    // The page is the context object, so the connection ends with it. TearDown destroys the window
    // before it resets the controller, so the counter is not touched after this test has returned.
    QObject::connect(&controller(), &OffersListController::changed, page, [&] { ++changes; });
    // Choosing the option already in force closes the sheet but must not make the controller
    // announce a change.
    chooseInSheet(QStringLiteral("all"), QStringLiteral("all"));
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(controller().periodFilter(), OfferListPeriodFilter::all);

    chooseInSheet(QStringLiteral("thisMonth"), QStringLiteral("all"));
    EXPECT_EQ(controller().periodFilter(), OfferListPeriodFilter::thisMonth);
    EXPECT_EQ(trigger->label(), LabelTranslation::translate("offers_filter_this_month"));
}

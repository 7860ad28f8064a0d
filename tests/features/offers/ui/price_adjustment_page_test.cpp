/*
 * Exercises the price adjustment page as a user would: typing amounts, tapping chips and switches,
 * choosing a payment type or currency, scrolling, confirming and editing an existing offer. Input
 * goes into the widgets, and the checks compare three places that must agree: the fields, the
 * page's state and the configurator behind it. Much of it concerns inputs that exclude or clear
 * one another and limits that differ between staff and managers. Expected limits are read from the
 * state instead of being written as numbers, so the tests do not depend on the price list.
 */
#include "common/inputs/app_enum_picker_option_item.h"
#include "common/inputs/app_labeled_text_field.h"
#include "common/inputs/vyrel_field_frame.h"
#include "common/selection/app_sliding_segmented_control.h"
#include "common/selection/app_switch.h"
#include "common/selection/app_switch_row.h"
#include "common/widgets/app_primary_button_expanded.h"
#include "common/widgets/exchange_rate_badge.h"
#include "core/localization/label_translation.h"
#include "core/models/payment_type_config.h"
#include "core/stores/app_settings.h"
#include "core/stores/local_preferences.h"
#include "core/utils/locale_number_helper.h"
#include "features/calculator/controllers/tank_configurator_controller.h"
#include "features/offers/controllers/price_adjustment_state.h"
#include "features/offers/pages/price_adjustment/create_offer/create_offer_page.h"
#include "features/offers/pages/price_adjustment/price_adjustment_page.h"
#include "features/offers/pages/price_adjustment/widgets/discount_card.h"
#include "features/offers/pages/price_adjustment/widgets/excluded_services_card.h"
#include "features/offers/pages/price_adjustment/widgets/manual_price_card.h"
#include "features/offers/pages/price_adjustment/widgets/pa_amount_field.h"
#include "features/offers/pages/price_adjustment/widgets/pa_amount_field_suffix.h"
#include "features/offers/pages/price_adjustment/widgets/pa_counter_button.h"
#include "features/offers/pages/price_adjustment/widgets/pa_currency_toolbar.h"
#include "features/offers/pages/price_adjustment/widgets/pa_percent_rate_section.h"
#include "features/offers/pages/price_adjustment/widgets/pa_preset_chip.h"
#include "features/offers/pages/price_adjustment/widgets/pa_price_summary_rows.h"
#include "features/offers/pages/price_adjustment/widgets/payment_type_card.h"
#include "features/offers/pages/price_adjustment/widgets/price_adjustment_below_cost_banner.h"
#include "features/offers/pages/price_adjustment/widgets/price_adjustment_mobile_layout.h"
#include "features/offers/pages/price_adjustment/widgets/price_adjustment_offer_price_notice.h"
#include "features/offers/controllers/edit_offer_controller.h"
#include "features/offers/pages/price_adjustment/widgets/price_card.h"
#include "tests/features/offers/ui/price_adjustment_page_fixture.h"
#include "ui/shell/app_shell_controller.h"
#include "ui/theme/korvaline_vyrel_theme.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

using namespace features;
using namespace features::offers;
using features::calculator::TankConfiguratorController;

namespace {

// Looks the text up in the current language, so expectations follow the translations instead of
// repeating their wording.
QString tr(const char *key)
{
    return LabelTranslation::translate(QString::fromLatin1(key));
}

} // namespace

TEST_F(PriceAdjustmentPageTest, TypingADiscountAmountEmptiesATypedManualPriceButMovingTheCursorDoesNot)
{
    show(false);
    // Read once before anything is typed, so that both manual prices in this test are the same
    // number.
    const ManualPriceCardLimits limits = state().manualPriceCardLimits();
    // 100 above the minimum is acceptable for staff even after rounding, so no error gets in the
    // way and the confirm stays available at the end.
    type(editor("manual_price_field"), typed(limits.minPriceInclVat + 100));
    auto *badge = find<ManualPriceCard>()->activeBadge();
    EXPECT_TRUE(badge->isVisibleTo(page_));
    EXPECT_GT(state().manualPriceInclVat(), 0);

    // Placing the cursor in the discount amount field is not an edit: the manual price stays.
    QTest::mouseClick(editor("discount_amount_field"), Qt::LeftButton);
    // The End key moves the cursor without changing the text, so a page reacting to cursor
    // movement as if it were an edit would fail here.
    QTest::keyClick(editor("discount_amount_field"), Qt::Key_End);
    EXPECT_FALSE(editor("manual_price_field")->text().isEmpty());

    // Sent as three key presses. The first digit already empties the manual price, and the
    // remaining two must still land in this field: its own text may not be rewritten while the
    // other field is cleared.
    type(editor("discount_amount_field"), QStringLiteral("100"));
    EXPECT_TRUE(editor("manual_price_field")->text().isEmpty());
    EXPECT_EQ(state().manualPriceInclVat(), 0);
    EXPECT_FALSE(badge->isVisibleTo(page_));
    EXPECT_EQ(state().discountAmountInclVat(), 100);
    EXPECT_EQ(editor("discount_amount_field")->text(), QStringLiteral("100"));

    // The other way round: a manual price empties the discount amount and keeps its own text.
    type(editor("manual_price_field"), typed(limits.minPriceInclVat + 100));
    EXPECT_TRUE(editor("discount_amount_field")->text().isEmpty());
    EXPECT_EQ(editor("manual_price_field")->text(), typed(limits.minPriceInclVat + 100));
    EXPECT_TRUE(confirmButton()->hasPressAction());
}

TEST_F(PriceAdjustmentPageTest, StaffAmountAboveTheCapKeepsItsTextShowsTheCapAndDisablesConfirm)
{
    show(false);
    EXPECT_TRUE(confirmButton()->hasPressAction());
    const DiscountCardLimits limits = state().discountCardLimits();
    // Without a positive cap the rest of the test would say nothing about capping.
    ASSERT_GT(limits.maxAmountInclVat, 0);
    const QString tooMuch = typed(limits.maxAmountInclVat + 500);
    type(editor("discount_amount_field"), tooMuch);

    EXPECT_EQ(editor("discount_amount_field")->text(), tooMuch);
    // Text and value part here: with a cap of 2,000 the field keeps the typed 2,500 while the
    // state holds 2,000. The user can correct the entry, and the price never drops below what
    // staff may give.
    EXPECT_NEAR(state().discountAmountInclVat(), limits.maxAmountInclVat, 1e-6);
    PaAmountField *amount = field("discount_amount_field");
    EXPECT_TRUE(amount->field()->frame()->hasError());
    // The message names the cap as it is, not the rounded figure typed() would give.
    const QString message = tr("discount_amount_max_error")
                                .replace(QStringLiteral("{max}"), LocaleNumberHelper::format(QStringLiteral("en"), limits.maxAmountInclVat))
                                .replace(QStringLiteral("{currency}"), QStringLiteral("TL"));
    EXPECT_EQ(amount->field()->displayedError(), message);
    // The state's amount is already within the cap, so the confirm has to depend on the error in
    // the field and not on the state alone.
    EXPECT_FALSE(confirmButton()->hasPressAction());
    EXPECT_FALSE(confirmButton()->isEnabled());

    // The clear button empties the field and the confirm comes back.
    QAbstractButton *clear = amount->suffix()->clearButton();
    ASSERT_TRUE(clear->isVisibleTo(page_));
    // Emptying the field removes the error, the clear button itself and the block on the confirm
    // in one go, without waiting for events.
    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_TRUE(editor("discount_amount_field")->text().isEmpty());
    EXPECT_FALSE(clear->isVisibleTo(page_));
    EXPECT_FALSE(amount->field()->frame()->hasError());
    EXPECT_TRUE(confirmButton()->hasPressAction());
}

TEST_F(PriceAdjustmentPageTest, StaffManualPriceBelowTheMinimumShowsTheMinimumAndKeepsConfirmDisabled)
{
    show(false);
    const ManualPriceCardLimits limits = state().manualPriceCardLimits();
    // 1000 below the minimum is far enough that rounding to a whole amount cannot lift the price
    // back over the limit.
    type(editor("manual_price_field"), typed(limits.minPriceInclVat - 1000));

    auto *card = find<ManualPriceCard>();
    const QString minimum = tr("manual_price_min_error")
                                .replace(QStringLiteral("{min}"), LocaleNumberHelper::format(QStringLiteral("en"), limits.minPriceInclVat))
                                .replace(QStringLiteral("{currency}"), QStringLiteral("TL"));
    EXPECT_EQ(card->priceField()->field()->displayedError(), minimum);
    // The comparison still tells the discount this price would mean.
    EXPECT_TRUE(card->comparisonLabel()->isVisibleTo(page_));
    // Only the text from the tenth character on is compared, which leaves the beginning of the
    // label unchecked.
    EXPECT_TRUE(card->comparisonLabel()->text().endsWith(tr("manual_price_discount_applied").mid(9)));
    EXPECT_FALSE(confirmButton()->hasPressAction());
    // No below-cost warnings for staff, whatever they type.
    EXPECT_FALSE(find<PriceCard>()->inlineWarning()->isVisibleTo(page_));
}

TEST_F(PriceAdjustmentPageTest, TurningAServiceSwitchClearsATypedManualPriceOnly)
{
    show(false);
    auto *discount = find<DiscountCard>();
    // The step chips add to the discount: those at index 0, 1 and 2 stand for 3, 5 and 10 percent
    // in these tests.
    discount->rateSection()->stepChips().at(0)->click();
    ASSERT_EQ(state().discountPercent(), 3);
    AppSwitch *shipping = find<ExcludedServicesCard>()->shippingRow()->switchControl();

    // With an empty manual price field nothing else changes.
    QTest::mouseClick(shipping, Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return state().isShippingExcluded(); }));
    EXPECT_EQ(state().discountPercent(), 3);
    // The switch and the state run in opposite directions: on means shipping is included, so
    // excluding it turns the switch off.
    EXPECT_FALSE(shipping->value());
    EXPECT_EQ(shipping->accessibleName(), tr("shipping_excluded"));

    // The minimum is read at this point, with shipping already excluded and the 3 percent discount
    // in force, so the typed price is acceptable under the terms that apply now.
    type(editor("manual_price_field"), typed(state().manualPriceCardLimits().minPriceInclVat + 100));
    ASSERT_FALSE(editor("manual_price_field")->text().isEmpty());
    // The second click brings shipping back. This time there is a typed manual price, and it goes
    // together with its value in the state.
    QTest::mouseClick(shipping, Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !state().isShippingExcluded(); }));
    EXPECT_TRUE(editor("manual_price_field")->text().isEmpty());
    EXPECT_EQ(state().manualPriceInclVat(), 0);
    EXPECT_TRUE(shipping->value());
}

TEST_F(PriceAdjustmentPageTest, ChoosingAnotherPaymentTypeClearsTheAdjustmentsAndTheSameOneNothing)
{
    // Set before the page opens, which then starts with the first type. Cash has an adjustment of
    // 0, so no tag is shown for it.
    AppSettings::instance().bindablePaymentTypes().setValue(
        {PaymentTypeConfig(QStringLiteral("Cash"), 0), PaymentTypeConfig(QStringLiteral("Cheque"), 7.5)});
    show(false);
    auto *card = find<PaymentTypeCard>();
    EXPECT_EQ(card->valueLabel()->text(), QStringLiteral("Cash"));
    EXPECT_FALSE(card->adjustmentTag()->isVisibleTo(page_));
    // Opens the picker, clicks the option and waits until it has closed. An ASSERT in here ends
    // only this lambda, so the test itself goes on after a failed pick.
    const auto pick = [&](const QString &title) {
        card->openPicker();
        AppEnumPickerOptionItem *item = nullptr;
        ASSERT_TRUE(testsupport::waitUntil([&] {
            // The picker opens above the page, so the search starts at the navigator and not at
            // page_. Titles are matched by their beginning because an adjustment is appended to
            // the name.
            for (auto *candidate : window_->navigator->findChildren<AppEnumPickerOptionItem *>()) {
                if (candidate->title().startsWith(title))
                    item = candidate;
            }
            return item != nullptr;
        }));
        if (title == QLatin1String("Cheque")) {
            EXPECT_EQ(item->title(), QStringLiteral("Cheque (+7.5%)"));
        }
        item->click();
        // Options still in the tree would be found by the next pick, which could then click an
        // item of the sheet that is closing.
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return window_->navigator->findChildren<AppEnumPickerOptionItem *>().isEmpty(); }));
    };

    find<DiscountCard>()->rateSection()->stepChips().at(1)->click();
    ASSERT_EQ(state().discountPercent(), 5);
    // Picking the type already in force is no change, so the 5 percent set above has to survive
    // it.
    pick(QStringLiteral("Cash"));
    EXPECT_EQ(state().discountPercent(), 5);

    pick(QStringLiteral("Cheque"));
    EXPECT_EQ(state().paymentType(), QStringLiteral("Cheque"));
    EXPECT_EQ(state().paymentTypeAdjustmentPercent(), 7.5);
    // The discount is gone from the state, and the rate section follows with its own label.
    EXPECT_EQ(state().discountPercent(), 0);
    EXPECT_EQ(find<DiscountCard>()->rateSection()->valueLabel()->text(), QStringLiteral("0%"));
    EXPECT_TRUE(card->adjustmentTag()->isVisibleTo(page_));
    EXPECT_EQ(card->adjustmentTag()->text(), QStringLiteral("Payment Type Surcharge: 7.5%"));
}

TEST_F(PriceAdjustmentPageTest, WithoutPaymentTypesThereIsNoPaymentTypeCard)
{
    // The list has to be empty before the page is built.
    AppSettings::instance().bindablePaymentTypes().setValue({});
    show(false);
    // The card still exists but is hidden, which is why find() returns it here instead of null.
    EXPECT_FALSE(find<PaymentTypeCard>()->isVisibleTo(page_));
    EXPECT_EQ(state().paymentType(), QString());
}

TEST_F(PriceAdjustmentPageTest, DiscountCounterAndChipsStayWithinTheMaximum)
{
    show(false);
    PaPercentRateSection *rate = find<DiscountCard>()->rateSection();
    const double max = state().discountCardLimits().maxPercent;
    ASSERT_GT(max, 3);
    // At 0 percent there is nothing to take off, so the minus button starts inactive.
    EXPECT_FALSE(rate->minusButton()->isActive());
    // The maximum may be a fraction, as it comes from a ratio of prices. The caption shows it
    // rounded, while the checks below use the exact value.
    EXPECT_EQ(rate->captionLabel()->text(), QStringLiteral("Maximum %1%").arg(std::lround(max)));
    // Taps until the button goes inactive, which has to happen exactly at the maximum. The bound
    // of 200 only keeps a button that never goes inactive from hanging the test.
    for (int i = 0; i < 200 && rate->plusButton()->isActive(); ++i)
        rate->plusButton()->tap();
    EXPECT_EQ(state().discountPercent(), max);
    EXPECT_FALSE(rate->plusButton()->isActive());
    // At the maximum any further step would pass it, so all the step chips are disabled.
    for (PaPresetChip *chip : rate->stepChips())
        EXPECT_FALSE(chip->isEnabled());
    // Minus takes off one whole percent from wherever the value stands, even from a fractional
    // maximum: 18.5 would become 17.5.
    rate->minusButton()->tap();
    EXPECT_EQ(state().discountPercent(), max - 1);
    rate->resetChip()->click();
    EXPECT_EQ(state().discountPercent(), 0);
    EXPECT_TRUE(rate->stepChips().at(0)->isEnabled());

    // Two steps of 10 reach a maximum of 20 exactly, though the maximum is worked out from a
    // ratio of prices.
    if (std::lround(max) == 20) {
        rate->stepChips().at(2)->click();
        EXPECT_TRUE(rate->stepChips().at(2)->isEnabled());
        rate->stepChips().at(2)->click();
        EXPECT_NEAR(state().discountPercent(), 20, 1e-6);
    }
}

TEST_F(PriceAdjustmentPageTest, ManagerManualPriceBelowCostIsFlaggedEverywhere)
{
    show(true);
    // The cost comes without VAT, while the manual price is typed with it, so the cost is raised
    // by the VAT factor before the two are compared. A cost of 5,000 at a factor of 1.2 gives
    // 6,000, and the price typed below is then 3,000.
    const double costInclVat = state().costInDisplay(QStringLiteral("TL")) * state().vatFactor();
    ASSERT_GT(costInclVat, 1000);
    auto *priceCard = find<PriceCard>();
    EXPECT_FALSE(priceCard->inlineWarning()->isVisibleTo(page_));
    // Banners stay in the tree while hidden, so they are counted by visibility and not by
    // existence.
    const auto visibleWarnings = [&] {
        int count = 0;
        for (PriceAdjustmentBelowCostBanner *warning : page_->findChildren<PriceAdjustmentBelowCostBanner *>())
            count += warning->isVisibleTo(page_) ? 1 : 0;
        return count;
    };
    EXPECT_EQ(visibleWarnings(), 0);

    type(editor("manual_price_field"), typed(costInclVat / 2));
    EXPECT_TRUE(priceCard->showsAlertBorder());
    EXPECT_TRUE(priceCard->rows()->isBelowCost());
    EXPECT_TRUE(priceCard->inlineWarning()->isVisibleTo(page_));
    EXPECT_EQ(priceCard->inlineWarning()->text(), tr("price_below_cost_warning"));
    // The inline warning in the price card and the banner under the summary panel.
    EXPECT_EQ(visibleWarnings(), 2);
    // A manager's price is accepted; the field is marked because it is below cost.
    EXPECT_TRUE(field("manual_price_field")->field()->frame()->hasError());
    EXPECT_TRUE(confirmButton()->hasPressAction());
    // The expected amount takes the same rounding as the typed text: half a cost of 6,000.80 is
    // 3,000.40, typed as 3,000 and shown as 3,000.00 TL.
    EXPECT_EQ(priceCard->rows()->inclVatAmount(),
              LocaleNumberHelper::format(QStringLiteral("en"), std::round(costInclVat / 2), 2) + QStringLiteral(" TL"));
}

TEST_F(PriceAdjustmentPageTest, AnotherCurrencyShowsItsRateAndClearsTheAdjustments)
{
    show(false);
    auto *toolbar = find<PaCurrencyToolbar>();
    EXPECT_FALSE(toolbar->badge()->isVisibleTo(page_));
    type(editor("discount_amount_field"), QStringLiteral("100"));

    // Choosing the currency already shown must clear nothing. Events are handled before the check
    // because clearing after a currency change may arrive later.
    toolbar->choose(QStringLiteral("TL"));
    QCoreApplication::processEvents();
    EXPECT_EQ(editor("discount_amount_field")->text(), QStringLiteral("100"));

    toolbar->choose(QStringLiteral("USD"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return configurator().displayCurrency() == QLatin1String("USD"); }));
    // The field is emptied in a separate step that can follow the currency change, hence the
    // second wait.
    ASSERT_TRUE(testsupport::waitUntil([&] { return editor("discount_amount_field")->text().isEmpty(); }));
    EXPECT_TRUE(toolbar->badge()->isVisibleTo(page_));
    // The badge has to show the rate the configurator is using, so that rate and converted prices
    // belong together.
    EXPECT_EQ(toolbar->badge()->rate(), configurator().displayUsdRate());
    EXPECT_TRUE(find<PriceCard>()->rows()->exclVatAmount().endsWith(QStringLiteral(" USD")));
}

TEST_F(PriceAdjustmentPageTest, ConfirmOpensTheCreateOfferFormAndLeavingClearsTheConfigurator)
{
    show(false);
    find<DiscountCard>()->rateSection()->stepChips().at(0)->click();
    // Taken before confirming, with the 3 percent already in it, to prove that the form opens with
    // the price the user saw on the page.
    const double unitPrice = state().calculatePreviewPrices().finalPriceTl;
    QTest::mouseClick(confirmButton(), Qt::LeftButton);
    CreateOfferPage *form = nullptr;
    ASSERT_TRUE(testsupport::waitUntil([&] {
        // The cast gives null as long as the page itself is the top route, so the wait ends only
        // when the form has been pushed.
        form = qobject_cast<CreateOfferPage *>(window_->navigator->topRoute()->widget());
        return form != nullptr;
    }));
    EXPECT_NEAR(form->controller().unitPriceExclVatTl(), unitPrice, 1e-6);
    // The configurator holds the page's values while the form is open above the page.
    EXPECT_EQ(configurator().discountPercent(), 3);

    window_->navigator->maybePop();
    // Going back returns to the same page object, and its discount is still there: closing the
    // form alone clears nothing.
    ASSERT_TRUE(testsupport::waitUntil([&] { return window_->navigator->topRoute()->widget() == page_; }));
    EXPECT_EQ(state().discountPercent(), 3);

    // The page's own route goes too; afterwards the configurator has no adjustments left.
    window_->navigator->removeRoute(window_->navigator->topRoute());
    ASSERT_TRUE(testsupport::waitUntil([&] { return configurator().discountPercent() == 0; }));
    EXPECT_EQ(configurator().paymentType(), QString());
}

TEST(PriceAdjustmentPageLayout, TheWidthAndAPhoneHeldSidewaysPickTheLayout)
{
    using Layout = PriceAdjustmentPage::Layout;
    struct Case {
        qreal width;
        bool phoneLandscape;
        Layout expected;
    };
    // 640 still counts as mobile and 641 is the first wide width. A phone held sideways changes
    // the result only above that limit: 640 stays mobile, while 780 becomes mobileLandscape
    // instead of wide.
    for (const Case &c : {Case{640, false, Layout::mobile}, Case{641, false, Layout::wide},
                          Case{640, true, Layout::mobile}, Case{780, true, Layout::mobileLandscape}}) {
        EXPECT_EQ(PriceAdjustmentPage::layoutFor(c.width, c.phoneLandscape), c.expected) << c.width;
    }
}

TEST_F(PriceAdjustmentPageTest, PhoneLayoutCrossFadesThePriceCardIntoTheBarWhileScrolling)
{
    // A window 480 wide lies below the 640 limit and therefore gets the mobile layout.
    show(false, QSize(480, 800));
    ASSERT_EQ(page_->currentLayout(), PriceAdjustmentPage::Layout::mobile);
    auto *layout = qobject_cast<PriceAdjustmentMobileLayout *>(page_->layoutWidget());
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->cardOpacity(), 1);
    EXPECT_EQ(layout->barOpacity(), 0);

    const auto &g = layout->geometry();
    // Rounded up because the scroll bar takes whole numbers: for a distance of 120.4 a value of
    // 120 would stop just short of the full collapse, while 121 reaches it.
    const int range = int(std::ceil(g.expandedContent() - g.collapsedContent()));
    layout->scrollView()->verticalScrollBar()->setValue(range);
    // At the end of the range the two have swapped completely; at no scroll it is the reverse.
    // Opacities are compared exactly because both ends must be reached in full.
    EXPECT_EQ(layout->cardOpacity(), 0);
    EXPECT_EQ(layout->barOpacity(), 1);
    EXPECT_NEAR(layout->header()->height(), g.minExtent(), 1);

    // Scrolling back must undo the change completely, so the fade depends on the position and not
    // on the direction.
    layout->scrollView()->verticalScrollBar()->setValue(0);
    EXPECT_EQ(layout->cardOpacity(), 1);
    EXPECT_NEAR(layout->header()->height(), g.maxExtent(), 1);
}

// Editing an offer starts from the offer's own terms (its 5 % discount here) on today's prices.
// When prices moved since the offer was made, the page shows the price the customer was quoted
// beside what the same terms give today, before anything is saved; with unchanged prices it
// shows nothing.
TEST_F(PriceAdjustmentPageTest, AnEditShowsTheQuotedPriceBesideTodaysWhenTheyDiffer)
{
    // Set by hand because this test builds its page itself instead of calling show().
    AppSettings::instance().setIsManager(true);
    Offer offer;
    offer.id = QStringLiteral("OF1");
    offer.offerNumber = QStringLiteral("OF1");
    offer.currency = QStringLiteral("TL");
    // With a quantity of 2 the stored prices cover both tanks, while the page works with the price
    // of one.
    offer.quantity = 2;
    offer.aFull = 3;
    offer.bFull = 2;
    offer.hFull = 2;
    offer.discountPercent = 5;
    const auto openEdit = [&](const Offer &edited) {
        // The previous page must be closed and its queued work done before the next session is
        // prepared. A closing page clears the configurator's adjustments and could otherwise wipe
        // the terms just loaded for the new one.
        window_.reset();
        QCoreApplication::processEvents();
        QCoro::waitFor(EditOfferController::prepareEditSession(edited));
        page_ = new PriceAdjustmentPage(EditOfferContext{edited, std::nullopt, std::nullopt});
        window_ = std::make_unique<NavigatorWindow>(page_, QSize(1100, 900));
        EXPECT_TRUE(testsupport::waitUntil([&] { return page_->layoutWidget() != nullptr; }));
    };

    // Made when prices were lower: quoted at 1,000.00 a tank with VAT.
    offer.priceInclVat = 2000;
    // The quoted total of 2000 with VAT is about 1666.67 without it. Divided by two tanks it gives
    // 1,000.00, the figure the notice has to name.
    offer.priceExclVat = 2000 / 1.2;
    openEdit(offer);
    EXPECT_EQ(state().discountPercent(), 5);
    // Rounded to two decimals like a displayed price: 1234.567 becomes 1234.57. Doubled to 2469.14
    // further down, it divides back to the same figure, so no difference is left over from
    // rounding.
    const double today = std::round(state().calculatePreviewPrices().inclVat * 100) / 100;
    // If today's price were not above the quoted 1,000 a tank, the notice would have no rise to
    // show and the checks below would prove nothing.
    ASSERT_GT(today, 1000);
    auto *notice = find<PriceAdjustmentOfferPriceNotice>();
    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->isVisibleTo(page_));
    EXPECT_TRUE(notice->text().contains(QStringLiteral("1,000.00 TL"))) << notice->text().toStdString();
    EXPECT_TRUE(notice->text().contains(LocaleNumberHelper::format(QStringLiteral("en"), today, 2) + QStringLiteral(" TL")))
        << notice->text().toStdString();

    // Quoted at exactly today's price: nothing to point out.
    offer.priceInclVat = today * 2;
    offer.priceExclVat = offer.priceInclVat / 1.2;
    openEdit(offer);
    // Looked up again because openEdit replaced the page, and the earlier pointer belonged to the
    // old one.
    notice = find<PriceAdjustmentOfferPriceNotice>();
    ASSERT_TRUE(notice);
    EXPECT_FALSE(notice->isVisibleTo(page_));
    // The notice is hidden because the state itself reports no change, not merely because the
    // widget has not been updated yet.
    EXPECT_FALSE(state().offerPriceChange().has_value());
}

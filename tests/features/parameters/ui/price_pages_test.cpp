/*
 * Tests the raw materials and services pages in local-only mode, where rights and prices both come
 * from the settings store and no account is needed. Each test opens a page, edits rows found by
 * their key, and follows two things: whether the save button allows a press, and what
 * priceParams() holds afterwards. Saving is meant to be possible only for input that is valid and
 * differs from the stored prices. Rights are checked on opening and once more on the press.
 */
#include "common/inputs/app_labeled_text_field.h"
#include "features/parameters/controllers/raw_materials_controller.h"
#include "features/parameters/pages/raw_materials_page.h"
#include "features/parameters/pages/services_page.h"
#include "features/parameters/widgets/price_currency_toggle.h"
#include "features/parameters/widgets/price_parameter_row.h"
#include "features/parameters/widgets/price_parameters_list_card.h"
#include "features/parameters/widgets/settings_save_button.h"
#include "tests/features/parameters/ui/price_pages_fixture.h"

#include <QLabel>

using namespace features;
using namespace features::parameters;

namespace {

class PricePagesTest : public PricePagesFixture {};

// Keeps the card's own order, so a comparison with a list checks the order of the rows as well as
// their presence.
QStringList rowKeys(const PriceParametersListCard *card)
{
    QStringList keys;
    for (const PriceParameterRow *row : card->rows())
        keys << row->key();
    return keys;
}

TEST_F(PricePagesTest, RawMaterialsPageSavesOnlyRealValidChangesAndCloses)
{
    auto *page = openPage<RawMaterialsPage>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(rowKeys(page->listCard()).size(), 15);
    // The stainless steel price is deliberately looked for, as it must not appear among the 15
    // rows.
    EXPECT_FALSE(rowKeys(page->listCard()).contains(QStringLiteral("steel_stainless")));
    SettingsSaveButton *save = page->saveButton();
    EXPECT_FALSE(save->saveAllowed());

    PriceParameterRow *epdm = page->listCard()->row(QStringLiteral("epdm"));
    // The text exactly as displayed, so that typing it back gives the same value in the same
    // notation.
    const QString original = epdm->valueField()->text();
    typeInto(epdm->valueField()->editor(), QStringLiteral("12.5"));
    EXPECT_TRUE(save->saveAllowed());
    EXPECT_TRUE(page->hasUnsavedChanges());
    typeInto(epdm->valueField()->editor(), original);
    // Changes are judged against the stored value and not by whether anything was typed, so going
    // back to the original leaves nothing to save.
    EXPECT_FALSE(save->saveAllowed()) << "typed back to the stored value";
    EXPECT_FALSE(page->hasUnsavedChanges());

    typeInto(epdm->valueField()->editor(), QStringLiteral("-1"));
    EXPECT_FALSE(save->saveAllowed()) << "a negative price is not valid";
    // The limit lies between these two inputs: -1 blocks saving and 0 allows it. The 0 is left in
    // the field and is the price expected in the store below.
    typeInto(epdm->valueField()->editor(), QStringLiteral("0"));
    EXPECT_TRUE(save->saveAllowed()) << "0 is a valid price";

    PriceParameterRow *kaide = page->listCard()->row(QStringLiteral("kaide"));
    // Picks a currency that differs from the stored one, whatever that is: euros become dollars at
    // segment 1, anything else becomes euros at segment 2. Clicking the current one would change
    // nothing and prove nothing.
    const PriceCurrency other = settings().priceParams().kaide().currency() == PriceCurrency::eur ? PriceCurrency::usd
                                                                                                  : PriceCurrency::eur;
    const int otherIndex = other == PriceCurrency::usd ? 1 : 2;
    // The toggle is one widget for all its currencies, so the position of the click decides; the
    // middle of the segment's rectangle selects it.
    QTest::mouseClick(kaide->currencyToggle(), Qt::LeftButton, {}, kaide->currencyToggle()->segmentRect(otherIndex).center().toPoint());
    ASSERT_TRUE(testsupport::waitUntil([&] { return kaide->currencyToggle()->selectedIndex() == otherIndex; }));

    // Labor is a row of the services page. Its price is kept to show that saving the raw materials
    // leaves the other page's prices alone.
    const BomPriceParameter laborBefore = settings().priceParams().labor();
    QTest::mouseClick(save, Qt::LeftButton);
    // Closing is the sign of a completed save, so the toast and the prices are read after it.
    ASSERT_TRUE(waitForClosed<RawMaterialsPage>());
    EXPECT_EQ(currentToastText(), LabelTranslation::translate(QStringLiteral("raw_materials_saved")));
    EXPECT_EQ(settings().priceParams().epdm().value(), 0);
    EXPECT_EQ(settings().priceParams().kaide().currency(), other);
    EXPECT_EQ(settings().priceParams().labor(), laborBefore);
}

TEST_F(PricePagesTest, RowsFollowTheLanguageAndShowTheirNamesAndUnits)
{
    auto *page = openPage<ServicesPage>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(rowKeys(page->listCard()),
              (QStringList{"labor", "electricity", "transport", "transport_base", "montage", "montage_bonus"}));
    PriceParameterRow *labor = page->listCard()->row(QStringLiteral("labor"));
    EXPECT_EQ(labor->nameLabel()->text(), LabelTranslation::translate(QStringLiteral("bom_item_labor")));
    EXPECT_EQ(labor->unitLabel()->text(), QStringLiteral("per module"));

    // An unsaved number must survive the change of language and be rewritten in its notation: 1.5
    // in English becomes 1,5 in Turkish.
    typeInto(labor->valueField()->editor(), QStringLiteral("1.5"));
    settings().setLocale(QStringLiteral("tr"));
    // Compared without waiting, so the rows have to follow the locale within the setLocale() call.
    EXPECT_EQ(labor->valueField()->text(), QStringLiteral("1,5"));
    EXPECT_EQ(labor->unitLabel()->text(), QStringLiteral("modül adedi için"));
    // Text that cannot be read as a number cannot be converted either. It has to stay visible for
    // the user to correct, and it blocks saving.
    typeInto(labor->valueField()->editor(), QStringLiteral("abc"));
    settings().setLocale(QStringLiteral("en"));
    EXPECT_EQ(labor->valueField()->text(), QStringLiteral("abc")) << "a text that is no number stays as typed";
    EXPECT_FALSE(page->saveButton()->saveAllowed());
}

TEST_F(PricePagesTest, OnlyManagersOpenThePagesAndSaveIsCheckedAgainWhenPressed)
{
    settings().setIsManager(false);
    // ServicesPage::open() needs a host, and it is called directly because openPage() would wait
    // for a page that must not come.
    showHost();
    core::DetachedTask::start(ServicesPage::open(host));
    ASSERT_TRUE(testsupport::waitUntil([] { return !currentToastText().isEmpty(); }));
    EXPECT_EQ(currentToastText(), LabelTranslation::translate(QStringLiteral("parameters_manager_only")));
    EXPECT_EQ(window->find<ServicesPage>(), nullptr);

    settings().setIsManager(true);
    // Uses the host already shown, so the same window that saw the refusal now opens the page.
    auto *page = openPage<ServicesPage>();
    ASSERT_NE(page, nullptr);
    typeInto(page->listCard()->row(QStringLiteral("transport"))->valueField()->editor(), QStringLiteral("77"));
    // Taken after typing and before the press, so that equality at the end means the press itself
    // stored nothing.
    const BomUnitPriceParameters before = settings().priceParams();
    // The rights are taken away while the page is open.
    settings().setIsManager(false);
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([] {
        return currentToastText() == LabelTranslation::translate(QStringLiteral("parameters_not_saved_manager_only"));
    }));
    // The very same page is still open, so the user's input is not lost with the refused save.
    EXPECT_EQ(window->find<ServicesPage>(), page);
    EXPECT_EQ(settings().priceParams(), before);
}

} // namespace

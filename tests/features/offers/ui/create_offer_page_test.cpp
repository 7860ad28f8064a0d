/*
 * Drives the create offer form through real widgets against the test back end and checks what it
 * shows, what it stores and where it navigates. The fixture signs in firm A's owner, pushes the
 * form above a blank first page and resets the shared controllers and settings around each test.
 * The tests then fill fields, press submit or go back, and wait for the asynchronous result before
 * reading the stored offer or the navigator's routes. Two routes mean the form or the detail page
 * is open, one means the form has been left. One separate test checks the suggestion filter
 * without any page.
 */
#include "common/inputs/app_text_area.h"
#include "common/inputs/contact_phone_field.h"
#include "common/selection/app_sliding_segmented_control.h"
#include "common/selection/app_switch.h"
#include "common/selection/app_switch_row.h"
#include "common/services/contact_phone_preferences_service.h"
#include "common/widgets/app_loading_secondary_button.h"
#include "common/widgets/app_secondary_button.h"
#include "features/calculator/controllers/tank_configurator_controller.h"
#include "features/offers/controllers/create_offer_controller.h"
#include "features/offers/controllers/offers_list_controller.h"
#include "features/offers/pages/offer_detail/offer_detail_page.h"
#include "features/offers/pages/price_adjustment/create_offer/create_offer_autocomplete_text_field.h"
#include "features/offers/pages/price_adjustment/create_offer/create_offer_currency_selector.h"
#include "features/offers/pages/price_adjustment/create_offer/create_offer_group_validation_footer.h"
#include "features/offers/pages/price_adjustment/create_offer/create_offer_page.h"
#include "features/offers/pages/price_adjustment/create_offer/create_offer_page_route.h"
#include "features/offers/pages/price_adjustment/create_offer/create_offer_settings_card.h"
#include "features/offers/pages/price_adjustment/create_offer/create_offer_submit_button.h"
#include "features/offers/pages/price_adjustment/create_offer/create_offer_user_info_card.h"
#include "features/offers/pages/price_adjustment/create_offer/offer_customer_suggestions.h"
#include "features/offers/pages/price_adjustment/create_offer/price_currency_toggle.h"
#include "features/offers/utils/offer_post_creation_navigation.h"
#include "tests/common/widget_test_support.h"
#include "tests/features/offers/offers_backend_fixture.h"
#include "ui/application/app_error_handler.h"
#include "ui/scaffold/app_nested_page_header.h"
#include "core/utils/completer.h"
#include "core/localization/label_translation.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

using namespace features;
using namespace features::offers;
using accounts::succeed;
using accounts::valueOf;
using testsupport::waitUntil;

namespace {

calculator::TankConfiguratorController &configurator()
{
    return calculator::tankConfigController();
}

// Replaces the text by keystrokes, selecting the old text and deleting it first. Unlike setText,
// keystrokes pass the editor's validator and emit textEdited, so the field reacts as it does to a
// user.
void typeInto(QLineEdit *editor, const QString &text)
{
    editor->setFocus();
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClicks(editor, text);
}

} // namespace

// The form of a firm founder (who is above every staff limit) on the real back end, opened above
// a first page as the price adjustment screen would open it.
class CreateOfferPageTest : public ::offers::OffersBackendFixture {
protected:
    // Controllers and settings outlive a single test, so they are brought to a known state before
    // the sign-in. The base fixture comes first because the sign-in needs its back end.
    void SetUp() override
    {
        OffersBackendFixture::SetUp();
        LabelTranslation::setCurrentLanguage(QStringLiteral("en"));
        calculator::TankConfiguratorController::resetInstanceForTesting();
        OffersListController::resetInstanceForTesting();
        CreateOfferController::setHooks({});
        OfferPostCreationNavigation::install();
        AppSettings::instance().bindableDisplayCurrency().setValue(QStringLiteral("TL"));
        AppSettings::instance().bindableUsdRate().setValue(40.004);
        succeed(AuthController::instance().signIn(QStringLiteral("owner@a.test"), QString::fromLatin1(kPassword)));
        // A fatal failure in SetUp keeps the test body from running without a signed-in user.
        ASSERT_TRUE(AuthController::instance().currentUser().has_value());
    }

    // The window goes first, while the controllers and the back end its page works with are still
    // there; the base fixture goes last.
    void TearDown() override
    {
        window_.reset();
        QCoreApplication::processEvents();
        CreateOfferController::setHooks({});
        AppErrorHandler::resetForTesting();
        OffersListController::resetInstanceForTesting();
        AppSettings::instance().bindableDisplayCurrency().setValue(QStringLiteral("TL"));
        AppSettings::instance().bindableUsdRate().setValue(46);
        calculator::TankConfiguratorController::resetInstanceForTesting();
        LabelTranslation::setCurrentLanguage(QStringLiteral("tr"));
        OffersBackendFixture::TearDown();
    }

    // Builds a new window with a blank page and pushes the form on it without animation. The price
    // is for one unit, before VAT, in TL; the size can be changed for layouts. The returned page
    // is a plain pointer and must not be used once the form has closed.
    CreateOfferPage *open(double unitPriceExclVatTl = 12500, QSize size = QSize(1000, 900))
    {
        window_ = std::make_unique<NavigatorWindow>(new QWidget, size);
        auto *route = new CreateOfferPageRoute(unitPriceExclVatTl);
        window_->navigator->push(route, false);
        QCoreApplication::processEvents();
        page_ = route->page();
        return page_;
    }

    // The suggestions arrive after the page opens.
    void waitForSuggestions(int titles)
    {
        // The count is of distinct titles, not of offers. A failure here ends this helper but not
        // the test that called it.
        ASSERT_TRUE(waitUntil([&] { return page_->userInfoCard()->customerTitleField()->options().size() == titles; }));
    }

    CreateOfferUserInfoCard *card() const { return page_->userInfoCard(); }
    CreateOfferSettingsCard *settings() const { return page_->settingsCard(); }
    QLineEdit *editorOf(CreateOfferAutocompleteTextField *field) const { return field->field()->editor(); }
    QLineEdit *phoneEditor() const { return card()->phoneField()->input()->editor(); }
    QLineEdit *quantityEditor() const { return settings()->quantityField()->field()->editor(); }

    // Sets the three fields directly, without keystrokes. Leaving out the phone empties that
    // field.
    void fillCustomer(const QString &title, const QString &city, const QString &phone = QString())
    {
        card()->customerTitleField()->setText(title);
        card()->cityField()->setText(city);
        card()->phoneField()->setText(phone);
    }

    // Counts what the back end holds for firm A, so it also includes offers a test has seeded
    // itself.
    int storedOffers() { return count(offersPath(firmA)); }

    std::unique_ptr<NavigatorWindow> window_;
    CreateOfferPage *page_ = nullptr;
};

TEST_F(CreateOfferPageTest, OpensWithAFreshNumberOneUnitTheDisplayCurrencyAndVat)
{
    // Set before the page opens, because the form takes its starting currency from the display
    // currency.
    AppSettings::instance().bindableDisplayCurrency().setValue(QStringLiteral("EUR"));
    open();
    AppLabeledTextField *number = settings()->offerNumberField()->field();
    // The number is at least ten upper-case hex digits, shown in a read-only field and identical
    // to the one the page will store under.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{10,}$")).match(number->text()).hasMatch()) << number->text().toStdString();
    EXPECT_EQ(number->text(), page_->offerNumber());
    EXPECT_TRUE(number->editor()->isReadOnly());
    EXPECT_EQ(settings()->quantityField()->text(), QStringLiteral("1"));
    EXPECT_EQ(page_->currencyCode(), QStringLiteral("EUR"));
    EXPECT_EQ(settings()->currencySelector()->toggle()->selected(), PriceCurrency::eur);
    EXPECT_TRUE(settings()->vatSwitch()->switchControl()->value());
    EXPECT_FALSE(page_->isVatFree());
    // Their steps come with the PDF and discount-request work.
    EXPECT_FALSE(page_->previewButton()->isVisible());
    EXPECT_FALSE(page_->discountRequestButton()->isVisible());
    EXPECT_TRUE(page_->submitButton()->isVisible());
}

TEST_F(CreateOfferPageTest, MissingTitleAndCityShowTheirMessagesAndStoreNothingUntilCorrected)
{
    // Created before the click so that it catches the feedback given for the refused submit.
    HapticsRecorder haptics;
    open();
    QTest::mouseClick(page_->submitButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return page_->showsUserInfoValidation(); }));
    EXPECT_EQ(card()->customerTitleField()->field()->displayedError(), QStringLiteral("Customer name is required"));
    EXPECT_EQ(card()->cityField()->field()->displayedError(), QStringLiteral("City is required"));
    // The footer gathers the messages in the order of the fields, title before city.
    EXPECT_EQ(card()->footer()->lines(), (QStringList{"Customer name is required", "City is required"}));
    EXPECT_FALSE(page_->isGenerating());
    EXPECT_GE(haptics.kinds.size(), 1);

    // The footer follows the typing at once; the field's own message waits for the next try.
    card()->customerTitleField()->setText(QStringLiteral("Kaya Tarım"));
    EXPECT_EQ(card()->footer()->lines(), (QStringList{"City is required"}));
    EXPECT_EQ(storedOffers(), 0);
    // The blank first page and the form: the refused submit has not navigated.
    EXPECT_EQ(window_->navigator->routes().size(), 2);
}

TEST_F(CreateOfferPageTest, AnInvalidPhoneOrAMissingQuantityBlocksTheCreate)
{
    open();
    // Title and city are valid here, so the short phone number is the one message to expect.
    fillCustomer(QStringLiteral("Kaya Tarım"), QStringLiteral("Konya"), QStringLiteral("532 12"));
    QTest::mouseClick(page_->submitButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return page_->showsUserInfoValidation(); }));
    EXPECT_EQ(card()->phoneField()->input()->displayedError(), QStringLiteral("Enter a valid phone number"));
    EXPECT_EQ(card()->footer()->lines(), (QStringList{"Enter a valid phone number"}));

    // The shown message follows the number as it is corrected (no stale error).
    // (Written internationally: the country the form starts in is this computer's choice.)
    card()->phoneField()->setText(QStringLiteral("+90 532 123 45 67"));
    // The change signal is raised by hand, standing for the user's correction. The error must be
    // gone right after it, without another submit.
    Q_EMIT card()->phoneField()->input()->textChanged(card()->phoneField()->text());
    EXPECT_FALSE(card()->phoneField()->input()->displayedError().has_value());
    // The phone is optional, so an empty one leaves the quantity as the reason the next tries are
    // refused.
    card()->phoneField()->setText(QString());
    // Digits only, at most three; nothing typed is as good as none.
    typeInto(quantityEditor(), QStringLiteral("a1x2345"));
    EXPECT_EQ(settings()->quantityField()->text(), QStringLiteral("123"));
    // An empty quantity and a zero are both refused with the same message.
    for (const QString &quantity : {QString(), QStringLiteral("0")}) {
        settings()->quantityField()->setText(quantity);
        QTest::mouseClick(page_->submitButton(), Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_EQ(settings()->quantityField()->field()->displayedError(), QStringLiteral("Required"));
    }
    EXPECT_EQ(storedOffers(), 0);
}

TEST_F(CreateOfferPageTest, TheCurrencyToggleSetsTheSessionsDisplayCurrencyWithoutStoringIt)
{
    open(12500);
    settings()->currencySelector()->choose(QStringLiteral("USD"));
    EXPECT_EQ(page_->currencyCode(), QStringLiteral("USD"));
    EXPECT_EQ(AppSettings::instance().displayCurrency(), QStringLiteral("USD"));
    // The choice lives in memory for the session; nothing may appear under the preference key.
    EXPECT_FALSE(LocalPreferences::instance().getString(QString::fromLatin1(AppSettings::kDisplayCurrencyKey)).has_value());

    // The switch starts on, with VAT included, so one click makes the offer VAT free.
    QTest::mouseClick(settings()->vatSwitch()->switchControl(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return page_->isVatFree(); }));
    EXPECT_EQ(settings()->findChild<QLabel *>(QStringLiteral("createOfferVatLabel"))->text(), QStringLiteral("VAT Excluded"));
}

TEST_F(CreateOfferPageTest, CreateStoresTheOfferAndOpensItsDetailPageAboveTheOffersTab)
{
    // Set before the form opens: the stored offer must carry this exclusion, while the
    // configurator itself must have lost it after the create.
    configurator().setIsShippingExcluded(true);
    open(12500);
    // Kept now, because the page is gone by the time the stored offer is looked up under this
    // number.
    const QString number = page_->offerNumber();
    // Fixes the country before the national number is filled in, so that 532 123 45 67 is stored
    // as +905321234567 on any computer.
    page_->onPhoneCountryChanged(QStringLiteral("TR"));
    fillCustomer(QStringLiteral("  Kaya Tarım "), QStringLiteral("Konya"), QStringLiteral("532 123 45 67"));
    card()->contactNameField()->setText(QStringLiteral("Ayşe Kaya"));
    typeInto(quantityEditor(), QStringLiteral("2"));
    page_->notesField()->setText(QStringLiteral("Delivery in May"));
    QTest::mouseClick(page_->submitButton(), Qt::LeftButton);
    EXPECT_FALSE(page_->showsUserInfoValidation());

    ASSERT_TRUE(waitUntil([&] {
        const auto *detail = qobject_cast<OfferDetailPage *>(window_->navigator->topRoute()->widget());
        // Still two routes: the detail page has taken the form's place above the first page rather
        // than being stacked on the form.
        return window_->navigator->routes().size() == 2 && detail && detail->offer().id == number;
    }));
    EXPECT_EQ(AppShellController::instance().selectedTab(), AppShellController::kOffersTab);
    EXPECT_FALSE(configurator().isShippingExcluded());

    // Read back from the store, so the checks below cover what was saved and not what the form
    // showed.
    const cloud::DocumentSnapshot doc = valueOf(store->doc(offerPath(firmA, number)).get());
    ASSERT_TRUE(doc.exists());
    const Offer stored = Offer::fromFirestore(number, doc.data());
    EXPECT_EQ(stored.offerNumber, number);
    // The blanks typed around the title are trimmed before it is stored.
    EXPECT_EQ(stored.customerTitle, QStringLiteral("Kaya Tarım"));
    EXPECT_EQ(stored.city, QStringLiteral("Konya"));
    EXPECT_EQ(stored.contactName, QStringLiteral("Ayşe Kaya"));
    EXPECT_EQ(stored.contactPhone, QStringLiteral("+905321234567"));
    EXPECT_EQ(stored.quantity, 2);
    EXPECT_EQ(stored.currency, QStringLiteral("TL"));
    // Two units at 12,500 make 25,000 before VAT, and 20% VAT brings that to 30,000.
    EXPECT_DOUBLE_EQ(stored.priceExclVat, 25000);
    EXPECT_DOUBLE_EQ(stored.priceInclVat, 30000);
    EXPECT_EQ(stored.specialNotes, QStringLiteral("Delivery in May"));
    EXPECT_EQ(stored.createdByUserId, ownerA);
    EXPECT_TRUE(stored.isShippingExcluded);
}

TEST_F(CreateOfferPageTest, LeavingTheFormClearsTheConfiguratorsExclusions)
{
    // Both exclusions are set so that the test notices if leaving the form resets just one of
    // them.
    configurator().setIsShippingExcluded(true);
    configurator().setIsAssemblyExcluded(true);
    open();
    auto *header = page_->findChild<AppNestedPageHeader *>();
    ASSERT_NE(header, nullptr);
    QTest::mouseClick(static_cast<QAbstractButton *>(header->backAction()), Qt::LeftButton);
    // The reset follows the click asynchronously, so it is waited for before the routes are
    // counted.
    ASSERT_TRUE(waitUntil([&] { return !configurator().isShippingExcluded() && !configurator().isAssemblyExcluded(); }));
    EXPECT_EQ(window_->navigator->routes().size(), 1);
}

TEST_F(CreateOfferPageTest, SuggestionsComeFromEarlierOffersFoldedAndChoosingATitleFillsTheCustomer)
{
    Offer newest = offer(QStringLiteral("n"), 0x19000000003, 30, ownerA);
    newest.customerTitle = QStringLiteral("İZMİR SU A.Ş.");
    newest.city = QStringLiteral(" Karşıyaka ");
    newest.contactName = QStringLiteral("Deniz");
    newest.contactPhone = QStringLiteral("+4930123456");
    // The same title as the newest offer once case is folded, but with another city and phone, so
    // the test can tell which offer the form is filled from.
    Offer older = offer(QStringLiteral("o"), 0x19000000002, 20, ownerA);
    older.customerTitle = QStringLiteral("izmir su a.ş.");
    older.city = QStringLiteral("Bornova");
    older.contactPhone = QStringLiteral("+905321234567");
    Offer other = offer(QStringLiteral("x"), 0x19000000001, 10, ownerA);
    other.customerTitle = QStringLiteral("Kaya Tarım");
    other.city = QStringLiteral("Konya");
    other.contactName = QStringLiteral("Ali");
    for (const Offer &o : {newest, older, other})
        seed(firmA, o);
    // Nine more titles bring the distinct ones to 11, more than the eight the list shows at once.
    // Their numbers are lower than those above, so they sort behind them.
    for (int i = 0; i < 9; ++i) {
        Offer filler = offer(QStringLiteral("f%1").arg(i), 0x18000000000 + i, 1 + i, ownerA);
        filler.customerTitle = QStringLiteral("Filler %1").arg(i);
        seed(firmA, filler);
    }

    open();
    // Twelve offers are seeded but two share a folded title, which leaves 11 entries.
    waitForSuggestions(11);
    CreateOfferAutocompleteTextField *title = card()->customerTitleField();
    // One entry per folded title, as the newest offer writes it, newest first.
    EXPECT_EQ(title->options().mid(0, 2), (QStringList{"İZMİR SU A.Ş.", "Kaya Tarım"}));
    // Cities are gathered on their own: Bornova stays although its offer's title was merged into
    // the newest one. The blanks around Karşıyaka are trimmed.
    EXPECT_EQ(card()->cityField()->options().mid(0, 3), (QStringList{"Karşıyaka", "Bornova", "Konya"}));

    editorOf(title)->setFocus();
    // Focus alone opens the list, and with nothing typed it shows the first eight of the 11
    // titles.
    ASSERT_TRUE(waitUntil([&] { return title->shownSuggestions().size() == 8; }));
    // Typed with a dotless ı and in lower case, it still has to find İZMİR, because the different
    // forms of i fold to one.
    editorOf(title)->insert(QStringLiteral("ızmir"));
    ASSERT_TRUE(waitUntil([&] { return title->shownSuggestions() == QStringList{"İZMİR SU A.Ş."}; }));

    QTest::mouseClick(title->suggestionList()->rows().first(), Qt::LeftButton);
    EXPECT_EQ(title->text(), QStringLiteral("İZMİR SU A.Ş."));
    // City, contact and phone come from the newest offer with this title, so Karşıyaka and not
    // Bornova.
    EXPECT_EQ(card()->cityField()->text(), QStringLiteral("Karşıyaka"));
    EXPECT_EQ(card()->contactNameField()->text(), QStringLiteral("Deniz"));
    // The +49 prefix turns the country to DE on the page and in the field, and it is also
    // remembered as the last country used.
    EXPECT_EQ(page_->phoneCountry(), QStringLiteral("DE"));
    EXPECT_EQ(card()->phoneField()->country(), QStringLiteral("DE"));
    EXPECT_FALSE(card()->phoneField()->text().isEmpty());
    EXPECT_EQ(ContactPhonePreferencesService::instance().loadLastCountry(), QStringLiteral("DE"));
    // Choosing a row ends the editing: the field gives up focus and the list empties.
    EXPECT_FALSE(editorOf(title)->hasFocus());
    EXPECT_TRUE(title->shownSuggestions().isEmpty());

    // An offer without a phone empties the phone field.
    card()->applyCustomerTitle(QStringLiteral("kaya tarim"));
    // The title was passed in lower case and with a plain i, and still matched the stored Kaya
    // Tarım.
    EXPECT_EQ(card()->cityField()->text(), QStringLiteral("Konya"));
    EXPECT_TRUE(card()->phoneField()->text().isEmpty());
}

TEST(OfferCustomerSuggestionsTest, FilterFoldsTheTypedTextAndKeepsAtMostEight)
{
    QStringList options;
    for (int i = 0; i < 10; ++i)
        options << QStringLiteral("Firma %1").arg(i);
    // With this entry there are 11 options, so the limit of eight has something to cut.
    options.insert(3, QStringLiteral("IŞIK İnşaat"));
    // White space counts as no search text, so the first eight options come back.
    EXPECT_EQ(OfferCustomerSuggestions::filterOptions(options, QStringLiteral("  ")).size(), 8);
    // Case and the forms of i are folded on both sides, and the blank inside the text has to match
    // as well.
    EXPECT_EQ(OfferCustomerSuggestions::filterOptions(options, QStringLiteral("işik i")), QStringList{"IŞIK İnşaat"});
    // All ten numbered firms match the dotted capital İ, and the result is cut to eight.
    EXPECT_EQ(OfferCustomerSuggestions::filterOptions(options, QStringLiteral("FİRMA")).size(), 8);
    EXPECT_TRUE(OfferCustomerSuggestions::filterOptions(options, QStringLiteral("xyz")).isEmpty());
}

TEST_F(CreateOfferPageTest, WhileCreatingTheFormRefusesBackAndAFailedLaterStepKeepsTheStoredOffer)
{
    QStringList presented;
    // Takes the place of the error dialog and records the message. It refers to the local list, so
    // it may be called only while this test body runs.
    AppErrorHandler::setDialogPresenter([&presented](AppNavigator *, QString message) -> QCoro::Task<void> {
        presented << message;
        co_return;
    });
    // The PDF step stands in for any later step: held until the test lets it fail.
    Completer<void> pdfGate;
    // The copy in the lambda shares its state with pdfGate, so completing pdfGate below releases
    // the step waiting here.
    CreateOfferController::hooks().generatePdfAndArchive = [pdfGate](QWidget *, Offer) -> QCoro::Task<void> {
        // Copied into the coroutine's own frame: the captures belong to the lambda object, which
        // may be gone by the time the coroutine resumes.
        Completer<void> gate = pdfGate;
        co_await gate;
    };
    open();
    page_->onPhoneCountryChanged(QStringLiteral("TR"));
    fillCustomer(QStringLiteral("Kaya Tarım"), QStringLiteral("Konya"));
    QTest::mouseClick(page_->submitButton(), Qt::LeftButton);
    // The offer is stored before the held step runs, so its count reaches one while the form is
    // still busy.
    ASSERT_TRUE(waitUntil([&] { return storedOffers() == 1; }));
    EXPECT_TRUE(page_->isGenerating());
    EXPECT_TRUE(page_->inputBlocker()->isVisible());
    EXPECT_FALSE(page_->submitButton()->acceptsPresses());
    // Tries both ways out, the page's own and the navigator's; while the create is running,
    // neither may close the form.
    page_->requestBack();
    window_->navigator->handleBackRequest();
    QCoreApplication::processEvents();
    EXPECT_EQ(window_->navigator->routes().size(), 2);

    // Lets the held step fail, which must end the busy state and present the error.
    pdfGate.completeWithError(std::make_exception_ptr(std::runtime_error("pdf failed")));
    ASSERT_TRUE(waitUntil([&] { return !page_->isGenerating() && !presented.isEmpty(); }));
    EXPECT_TRUE(presented.first().contains(QStringLiteral("pdf failed")));
    EXPECT_FALSE(page_->inputBlocker()->isVisible());
    // The failure does not undo the create: the offer stays stored, and the form stays open.
    EXPECT_EQ(storedOffers(), 1);
    EXPECT_EQ(window_->navigator->routes().size(), 2);
}

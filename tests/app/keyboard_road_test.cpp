/*
 * Walks a firm's founder through signing in, creating an offer, approving its order and saving the
 * VAT rate, with the forms driven by key presses sent to whichever widget has the focus. The work
 * is one long test made of named steps that must run in order, since each leaves data or a route
 * stack that the next one uses. Results are read from the store or the settings as well as from
 * the page on top, so a form that closes without saving is noticed. Focus moves and page changes
 * take time, so most checks wait for their condition.
 */
#include "app/app_wiring.h"
#include "cloud/backend/back_end.h"
#include "cloud/functions/trigger_registry.h"
#include "common/inputs/app_labeled_text_field.h"
#include "core/startup/app_repository_registry.h"
#include "core/utils/detached_task.h"
#include "core/stores/app_settings.h"
#include "features/auth/pages/login_page.h"
#include "features/auth/widgets/auth_form_input_group.h"
#include "features/auth/widgets/login_form.h"
#include "features/calculator/controllers/tank_configurator_controller.h"
#include "features/calculator/pages/tank_configurator_page.h"
#include "features/offers/controllers/offers_list_controller.h"
#include "features/offers/domain/offer.h"
#include "features/offers/pages/pdf_viewer_screen.h"
#include "features/offers/pages/price_adjustment/create_offer/create_offer_autocomplete_text_field.h"
#include "features/offers/pages/price_adjustment/create_offer/create_offer_page.h"
#include "features/offers/pages/price_adjustment/create_offer/create_offer_user_info_card.h"
#include "features/offers/pages/price_adjustment/price_adjustment_page.h"
#include "features/orders/domain/order.h"
#include "features/orders/domain/order_creation.h"
#include "features/orders/domain/order_json.h"
#include "features/orders/detail/pages/order_detail_page.h"
#include "features/orders/store/order_repository.h"
#include "features/parameters/controllers/parameters_controller.h"
#include "features/parameters/pages/parameters_page.h"
#include "features/shell/pages/app_shell_page.h"
#include "tests/app/splash_fixture.h"
#include "ui/shell/app_shell_controller.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace app;
using namespace features;
using namespace features::auth;
using namespace features::offers;
using namespace features::shell;

namespace {

using accounts::valueOf;

// The desktop user who never takes the mouse: a firm's founder signs in, creates an offer,
// approves its order and saves a parameter, every form and dialog driven by the keyboard alone
// (typing, Tab, Enter). What reaches a form (the configurator's sizes, opening the order) is set
// up by the test; what the form does is the keyboard's.
class KeyboardRoadTest : public SplashFixture {
protected:
    void SetUp() override
    {
        SplashFixture::SetUp();
        AppClock::setInstanceForTesting(nullptr);
        installAppWiring();
        // Read before any step can change it, so TearDown has the real earlier rate to put back.
        vatBefore_ = AppSettings::instance().kdvRate();
    }

    void TearDown() override
    {
        // The VAT rate the test saved is the process's settings store's: the next test's firm
        // starts from the rate it had.
        AppSettings::instance().bindableKdvRate().setValue(vatBefore_);
        OffersListController::resetInstanceForTesting();
        SplashFixture::TearDown();
    }

    static QWidget *focused() { return QApplication::focusWidget(); }

    // Waits until `widget` has the keyboard focus.
    static bool focusIsOn(const QWidget *widget)
    {
        // Focus can arrive some events after a page opens, so it is waited for. A null widget
        // never matches and gives false once the wait runs out.
        return settle([&] { return widget && focused() == widget; });
    }

    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        // The user's window is the active one (a completer's popup that came and went may have
        // taken that from it on this platform).
        if (QApplication::activeWindow() != navigator.get())
            QApplication::setActiveWindow(navigator.get());
        // The target is looked up again for each key because the previous key may have moved the
        // focus. With nothing focused, the key goes to the navigator, which is how Escape can
        // still work.
        QWidget *target = focused() ? focused() : navigator.get();
        QTest::keyClick(target, key, modifiers);
    }

    // Unlike press, this has no fallback target: something must have the focus, so the steps check
    // the focus before typing.
    static void type(const QString &text) { QTest::keyClicks(focused(), text); }

    // Presses Tab until `target` has the focus; whether it got there.
    bool tabTo(const QWidget *target) const
    {
        // The limit of 60 presses ends the search when the Tab order goes round without meeting
        // the target; the result is then false. If the target already has the focus, no key is
        // pressed.
        for (int presses = 0; presses < 60 && focused() != target; ++presses)
            press(Qt::Key_Tab);
        return focused() == target;
    }


    double vatBefore_ = 20;
};

TEST_F(KeyboardRoadTest, SignInCreateAnOfferApproveItsOrderAndSaveAParameterByKeyboardAlone)
{
    const auto [company, founder] = registerFirm(QStringLiteral("owner@tankworks.test"));
    openSplash(QSize(1280, 860));
    // Focus needs an active window, so the navigator is made active before the first step looks
    // for it.
    QApplication::setActiveWindow(navigator.get());
    // These two carry results between steps: creating the offer sets the id, and approving reads
    // it and then sets the order.
    QString offerId;
    orders::Order order;

    // Each step is its own lambda, and a failed ASSERT returns only from that lambda, not from the
    // test. The loop at the end therefore has to ask whether a fatal failure occurred.
    struct Step {
        const char *name;
        std::function<void()> byKeyboard;
    };
    const QList<Step> steps = {
        {"sign in: the first field has the focus, Enter in it moves on and in the password signs in",
         [&] {
             ASSERT_TRUE(settle([&] { return top<LoginPage>() != nullptr; }));
             LoginPage *login = top<LoginPage>();
             ASSERT_TRUE(focusIsOn(login->form()->inputs()->fields().at(0)->editor()));
             type(QStringLiteral("owner@tankworks.test"));
             press(Qt::Key_Return);
             // Enter in the first field must move the focus straight away; this is compared at
             // once, without a wait.
             ASSERT_EQ(focused(), login->form()->inputs()->fields().at(1)->editor());
             type(QString::fromLatin1(kPassword));
             press(Qt::Key_Return);
             ASSERT_TRUE(settle([&] { return top<AppShellPage>() != nullptr; }));
         }},
        {"create an offer: the customer field has the focus, Tab to the city, Enter creates",
         [&] {
             AppShellController::instance().selectTab(AppShellController::kConfiguratorTab);
             calculator::TankConfiguratorController &configurator = calculator::tankConfigController();
             // The sizes go in through the controller because the configurator is only the way to
             // the forms; the action button is then waited for until it is enabled.
             configurator.setAFull(3);
             configurator.setBFull(2);
             configurator.setHFull(2);
             QWidget *primary = nullptr;
             // The button is looked up afresh on every try, so the pointer left at the end belongs
             // to the page that is showing and to an enabled button.
             ASSERT_TRUE(settle([&] {
                 auto *page = visibleChild<calculator::TankConfiguratorPage>(topPage());
                 primary = page ? visibleChild<QWidget>(page, QStringLiteral("configuratorPrimaryAction")) : nullptr;
                 return primary && primary->isEnabled();
             }));
             // Focus is placed directly on this button, as the route to the form is preparation;
             // the Tab key is used for real inside the offer form.
             primary->setFocus(Qt::TabFocusReason);
             press(Qt::Key_Return);
             ASSERT_TRUE(settle([&] { return top<PriceAdjustmentPage>() != nullptr; }));
             QWidget *confirm = visibleChild<QWidget>(topPage(), QStringLiteral("price_adjustment_confirm_button"));
             ASSERT_TRUE(confirm);
             confirm->setFocus(Qt::TabFocusReason);
             press(Qt::Key_Return);
             ASSERT_TRUE(settle([&] { return top<CreateOfferPage>() != nullptr; }));

             CreateOfferPage *form = top<CreateOfferPage>();
             // The number is read while the form is open, since the form gives way to the PDF
             // page, and it is also the id of the stored offer document.
             offerId = form->offerNumber();
             ASSERT_TRUE(focusIsOn(form->userInfoCard()->customerTitleField()->field()->editor()));
             type(QStringLiteral("Kaya Tarim"));
             ASSERT_TRUE(tabTo(form->userInfoCard()->cityField()->field()->editor()));
             type(QStringLiteral("Konya"));
             press(Qt::Key_Return);
             ASSERT_TRUE(settle([&] { return top<PdfViewerScreen>() != nullptr; }));
             // The offer is read back from the store, which shows that the typed customer name was
             // saved and not just displayed.
             const cloud::DocumentSnapshot doc = valueOf(
                 store->doc(QStringLiteral("companies/%1/modular_tank/root/offers/%2").arg(company, offerId)).get());
             ASSERT_TRUE(doc.exists());
             EXPECT_EQ(Offer::fromDocument(doc).customerTitle, QStringLiteral("Kaya Tarim"));
             // Escape goes back, page by page, to the shell.
             for (const int left : {2, 1}) {
                 // Two presses are expected: after the first, two routes are left, and after the
                 // second only the shell. Waiting for the count in between makes sure the second
                 // Escape reaches the page that is now on top.
                 press(Qt::Key_Escape);
                 ASSERT_TRUE(settle([&] { return navigator->routes().size() == left; }))
                     << topPage()->metaObject()->className() << " " << (focused() ? focused()->metaObject()->className() : "no focus");
             }
             ASSERT_TRUE(settle([&] { return top<AppShellPage>() != nullptr; }));
         }},
        {"approve: Tab to the approve button, Enter asks, Enter confirms",
         [&] {
             const cloud::DocumentSnapshot doc = valueOf(
                 store->doc(QStringLiteral("companies/%1/modular_tank/root/offers/%2").arg(company, offerId)).get());
             orders::OrderCreationRequest request;
             // The order is made from the offer as stored, through the repository, because only
             // its approval is under test here. The contact details are added to the request by
             // hand.
             request.offer = Offer::fromDocument(doc);
             request.contactName = QStringLiteral("Ayşe Kaya");
             request.contactPhone = QStringLiteral("+905321234567");
             const orders::OrderCreationOutcome made =
                 valueOf(AppRepositoryRegistry::orderRepository().createOrdersFromOffer(request));
             ASSERT_EQ(made.created.size(), 1);
             order = made.created.first();
             // The task is left running on its own so that the test can go on pressing keys while
             // the order page is open.
             DetachedTask::start(orders::OrderDetailPage::open(navigator.get(), order));
             ASSERT_TRUE(settle([&] { return top<orders::OrderDetailPage>() != nullptr; }));
             QWidget *approve = nullptr;
             // The button has to be both present and enabled before tabbing starts, since Tab
             // skips a disabled widget and tabTo would never reach it.
             ASSERT_TRUE(settle([&] {
                 approve = visibleChild<QWidget>(topPage(), QStringLiteral("orderPrimary_approve"));
                 return approve != nullptr && approve->isEnabled();
             }));
             ASSERT_TRUE(tabTo(approve));
             press(Qt::Key_Return);
             // Only the dialog's presence is waited for. The next Enter is sent without any Tab,
             // so the dialog must accept it as confirmation from the focus it starts with.
             ASSERT_TRUE(settle([&] { return topPage() && topPage()->findChild<QWidget *>(QStringLiteral("confirmButton")); }));
             press(Qt::Key_Return);
             // The stored order is read again on each try until it says approved, so the step ends
             // on the saved result and not on the look of the page.
             ASSERT_TRUE(settle([&] {
                 const cloud::DocumentSnapshot stored = valueOf(
                     store->doc(QStringLiteral("companies/%1/modular_tank/root/orders/%2").arg(company, order.id)).get());
                 return orders::OrderJson::fromDocument(stored).status == orders::OrderStatus::approved;
             }));
             press(Qt::Key_Escape);
             ASSERT_TRUE(settle([&] { return top<AppShellPage>() != nullptr && navigator->routes().size() == 1; }));
         }},
        {"save a parameter: the first field has the focus, Tab to the VAT rate, Enter saves",
         [&] {
             DetachedTask::start(parameters::ParametersPage::open(navigator.get()));
             parameters::ParametersPage *page = nullptr;
             ASSERT_TRUE(settle([&] { return (page = top<parameters::ParametersPage>()) != nullptr; }));
             using Field = parameters::ParametersController::Field;
             // It is enough that the focus is somewhere inside the page; tabTo then finds the VAT
             // field from there.
             ASSERT_TRUE(settle([&] { return page->field(Field::KdvRate) != nullptr && focused() && page->isAncestorOf(focused()); }));
             ASSERT_TRUE(tabTo(page->field(Field::KdvRate)->editor()));
             // Selecting the existing text makes the typed 10 replace it; typed after a rate of
             // 20, it would give 2010.
             press(Qt::Key_A, Qt::ControlModifier);
             type(QStringLiteral("10"));
             press(Qt::Key_Return);
             // This is the process-wide rate that TearDown puts back.
             ASSERT_TRUE(settle([&] { return AppSettings::instance().kdvRate() == 10; }));
         }},
    };
    // The trace adds the step's name to any failure inside it. A fatal failure ends the loop,
    // because later steps rely on the pages and data of the earlier ones.
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        step.byKeyboard();
        if (HasFatalFailure())
            break;
    }
    // The runs the orders and their approval started (notifications, report rollups) end with
    // this test, not over the next one's database.
    QCoro::waitFor(core->triggerRegistry()->waitForIdle());
    (void)founder;
}

} // namespace

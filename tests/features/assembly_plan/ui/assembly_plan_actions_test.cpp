/*
 * Checks which actions a tap on the plan offers and what they write, from the click on a button to
 * the document in the store. A test seeds orders and reservations straight into the store, calls
 * plan() to sign a user in and wait for the first list, launches an action's flow and clicks
 * through its dialogs. It then compares the store, the toast and the number of routes. The page is
 * the first route, so a count of one means that no dialog is open. Orders that plan() is to count
 * have to be seeded before it is called.
 */
#include "common/widgets/vyrel_button.h"
#include "features/assembly_plan/controllers/assembly_plan_controller.h"
#include "features/assembly_plan/pages/assembly_plan_page_actions.h"
#include "features/assembly_plan/pages/order_actions_dialog_body.h"
#include "features/assembly_plan/repositories/assembly_reservation_repositories.h"
#include "features/assembly_plan/widgets/assembly_plan_occupancy_picker.h"
#include "features/assembly_plan/widgets/assembly_vyrel_action_button_column.h"
#include "features/assembly_plan/widgets/assembly_vyrel_date_picker.h"
#include "features/assembly_plan/widgets/assembly_vyrel_month_calendar.h"
#include "features/orders/domain/rules/assembly_plan_date_codec.h"
#include "features/orders/domain/rules/order_assembly_occupancy.h"
#include "tests/features/assembly_plan/assembly_plan_fixture.h"
#include "tests/features/assembly_plan/ui/assembly_plan_ui_fixture.h"

#include <QLabel>
#include <QLayout>

namespace assemblyplantest {
namespace {

using namespace features::assembly_plan;
using assemblyplanuitest::launch;
using features::orders::AssemblyPlanDateCodec;
using features::orders::OrderAssemblyOccupancy;

// The plan's tap actions on a real korvaline-server: the firm's owner (who may write the plan)
// signed in through the application, a plan controller watching the firm, and the dialogs and
// sheets driven by clicks over a navigator.
class AssemblyPlanActionsTest : public OrdersServerFixture {
protected:
    void SetUp() override
    {
        OrdersServerFixture::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so the rest
        // has to be stopped here.
        if (IsSkipped() || HasFatalFailure())
            return;
        LabelTranslation::setCurrentLanguage(QStringLiteral("en"));
        AssemblyReservationRepositories::install();
        window_ = std::make_unique<NavigatorWindow>(new QLabel(QStringLiteral("plan")), QSize(900, 1000));
    }
    // Also runs after a skipped SetUp, when both pointers are still null and the resets do
    // nothing. The window goes before the controller because the flows behind its dialogs were
    // handed the controller by reference. The language is set through a static call and outlives
    // the test, so it is put back last.
    void TearDown() override
    {
        window_.reset();
        controller_.reset();
        OrdersServerFixture::TearDown();
        LabelTranslation::setCurrentLanguage(QStringLiteral("tr"));
    }

    // Signs `email` in and starts the plan; waits until it holds `orders` orders.
    // Signs `email` in and starts the plan; waits until its first list is in (with `orders`
    // orders, when given).
    AssemblyPlanController &plan(const QString &email, std::optional<int> orders = 0)
    {
        signInUser(email);
        controller_ = std::make_unique<AssemblyPlanController>();
        controller_->startWatching();
        EXPECT_TRUE(testsupport::waitUntil([&] {
            return !controller_->isLoading() && (!orders || controller_->orders().size() == *orders);
        })) << controller_->orders().size();
        return *controller_;
    }

    // The route at the bottom, which stays the same while dialogs open above it; the actions are
    // launched from it.
    QWidget *page() const { return window_->navigator->routes().first()->widget(); }
    int routeCount() const { return int(window_->navigator->routes().size()); }
    QWidget *topWidget() const { return window_->navigator->topRoute()->widget(); }

    // The buttons of the dialog on top, in their order.
    QStringList dialogButtons() const
    {
        // A top route without the button column gives an empty list. The waits use this to tell
        // the actions dialog from a picker lying over it.
        auto *column = topWidget()->findChild<AssemblyVyrelActionButtonColumn *>();
        if (!column)
            return {};
        QStringList names;
        for (int i = 0; i < column->layout()->count(); ++i) {
            // Spacers and nested layouts have no widget, so they are passed over. Walking the
            // layout gives the order on screen.
            if (QWidget *button = column->layout()->itemAt(i)->widget())
                names << button->objectName();
        }
        return names;
    }
    QString dialogTitle() const
    {
        auto *title = topWidget()->findChild<QLabel *>(QStringLiteral("assemblyVyrelActionsDialogTitle"));
        // A missing title comes back as an empty string and so fails the comparison instead of
        // crashing the test.
        return title ? title->text() : QString();
    }
    QStringList waitForDialog() const
    {
        // Two routes alone are not enough, since the top one must also have its buttons. After a
        // timeout the names found so far are still returned, and the caller's comparison reports
        // the difference.
        EXPECT_TRUE(testsupport::waitUntil([&] { return routeCount() == 2 && !dialogButtons().isEmpty(); }));
        return dialogButtons();
    }
    // Waits for a visible widget of this name and type on the top route. The page itself is not
    // searched: with fewer than two routes the answer is still no. The result is null when the
    // time runs out, so a caller has to check it before using it.
    template <class T = QWidget>
    T *waitOnTop(const QString &name) const
    {
        T *found = nullptr;
        EXPECT_TRUE(testsupport::waitUntil([&] {
            if (routeCount() < 2)
                return false;
            // The shown one: a rebuilt part's old widgets linger hidden until they are deleted.
            for (T *candidate : topWidget()->findChildren<T *>(name)) {
                if (candidate->isVisible())
                    return (found = candidate) != nullptr;
            }
            return false;
        })) << name.toStdString();
        return found;
    }
    // Because it waits for the button first, a click may directly follow one that opens another
    // sheet, as with assemblyPlanReservationLink and then assemblyPlanLinkOrder_o9. A failed
    // ASSERT leaves only this function, and the test goes on.
    void click(const QString &name)
    {
        auto *button = waitOnTop<QAbstractButton>(name);
        ASSERT_TRUE(button) << name.toStdString();
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }
    // Waits for the exact count. Tests call it after a flow is done, because the end of the flow
    // and the removal of its route are checked separately.
    void waitForRoutes(int count) const
    {
        ASSERT_TRUE(testsupport::waitUntil([&] { return routeCount() == count; })) << routeCount();
    }

    // Seeded past every rule, on a day of the plan's shown month.
    AssemblyReservation seedReservation(const QString &id, AssemblyReservationType type, std::optional<QString> orderId = {})
    {
        AssemblyReservation reservation = aReservation(id, shownDay(), ownerA, type);
        reservation.orderId = orderId;
        succeed(store->doc(reservationPath(firmA, id)).set(FirestoreAssemblyReservationRepository::toFirestore(reservation)));
        return reservation;
    }
    // Reads the store and not the controller's list, so it shows what was really written. A
    // document that does not exist gives nullopt, which is how the delete test sees its success.
    std::optional<AssemblyReservation> storedReservation(const QString &id)
    {
        const cloud::DocumentSnapshot snapshot = valueOf(store->doc(reservationPath(firmA, id)).get());
        if (!snapshot.exists())
            return std::nullopt;
        return FirestoreAssemblyReservationRepository::tryMapDocument(id, snapshot.data());
    }
    std::optional<Order> storedOrder(const QString &id)
    {
        const cloud::DocumentSnapshot snapshot = valueOf(store->doc(orderPath(id)).get());
        if (!snapshot.exists())
            return std::nullopt;
        return OrderJson::fromDocument(snapshot);
    }

    // Approved, with a work order, planned on `days` (none: unplanned).
    Order seedApproved(const QString &id, const QStringList &days = {}, qint64 unit = 1)
    {
        Order order = anOrder(id, quoter, {}, QStringLiteral("offer-1"), unit);
        order.customerTitle = QStringLiteral("Customer ") + id;
        order.status = OrderStatus::approved;
        order.workOrderNumber = 3000 + unit;
        order.approvedByUserId = ownerA;
        order.approvedAt = at(10);
        // Without days the order keeps no plan at all, and the reservation form then offers it as
        // unscheduled.
        if (!days.isEmpty())
            order = OrderAssemblyOccupancy::applyDateKeys(order, days, at(20), ownerA, at(20));
        seedOrder(order);
        return order;
    }

    // The 12th of the month the plan opens on.
    static QString shownDay()
    {
        // Today is taken through the codec and not from the machine's local date, so near midnight
        // the month still follows the codec's own day. A today of 18 December gives 12 December;
        // the 12th exists in each month.
        const QDate today = AssemblyPlanDateCodec::calendarDateFromDateKey(
            AssemblyPlanDateCodec::dateKeyFromUtc(cloud::Timestamp::now()));
        return AssemblyPlanDateCodec::dateKeyFromCalendarDate(QDate(today.year(), today.month(), 12));
    }
    // The day has to exist in the current month, whichever that is. The tests stay at or below the
    // 21st, so they hold in February too.
    static QString dayOfShownMonth(int day)
    {
        const QDate twelfth = AssemblyPlanDateCodec::calendarDateFromDateKey(shownDay());
        return AssemblyPlanDateCodec::dateKeyFromCalendarDate(QDate(twelfth.year(), twelfth.month(), day));
    }

    // Declared before the window, so the window is also destroyed first when the members go, in
    // the same order as in TearDown.
    std::unique_ptr<AssemblyPlanController> controller_;
    std::unique_ptr<NavigatorWindow> window_;
};

// A placeholder offers link, edit, delete and cancel; a day block the same without the link; a
// reservation linked to an order of the plan opens the order's dialog instead, even for a user
// who may write; and a user who may not write gets nothing for an unlinked one.
TEST_F(AssemblyPlanActionsTest, AReservationsActionsFollowItsTypeItsLinkAndTheRights)
{
    // Seeded before plan() so that the controller already holds the order when the linked
    // reservations look for it.
    const Order planned = seedApproved(QStringLiteral("o1"), {dayOfShownMonth(3)});
    AssemblyPlanController &controller = plan(QStringLiteral("owner@a.test"), 1);
    const struct {
        const char *name;
        AssemblyReservation reservation;
        bool mayWrite;
        QString title;
        QStringList buttons;
    } cases[] = {
        {"placeholder", seedReservation(QStringLiteral("r1"), AssemblyReservationType::placeholder), true,
         LabelTranslation::translateTitleCase(QStringLiteral("assembly_plan_reservation_actions_title")),
         {"assemblyPlanReservationLink", "assemblyPlanReservationEdit", "assemblyPlanReservationDelete",
          "assemblyPlanReservationActionsCancel"}},
        {"day block", seedReservation(QStringLiteral("r2"), AssemblyReservationType::dayBlock), true,
         LabelTranslation::translateTitleCase(QStringLiteral("assembly_plan_reservation_actions_title")),
         {"assemblyPlanReservationEdit", "assemblyPlanReservationDelete", "assemblyPlanReservationActionsCancel"}},
        {"linked placeholder", seedReservation(QStringLiteral("r3"), AssemblyReservationType::placeholder, planned.id), true,
         planned.customerTitle, {"assemblyPlanOrderOpen", "assemblyPlanOrderActionsCancel"}},
        {"linked, no write right", seedReservation(QStringLiteral("r4"), AssemblyReservationType::placeholder, planned.id), false,
         planned.customerTitle, {"assemblyPlanOrderOpen", "assemblyPlanOrderActionsCancel"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto flow = launch(AssemblyPlanPageActions::openReservationActions(c.mayWrite, page(), controller, c.reservation));
        // The comparison covers the order of the buttons as well as their names.
        EXPECT_EQ(waitForDialog(), c.buttons);
        EXPECT_EQ(dialogTitle(), c.title);
        // The last button is the cancel button in each row, so closing the dialog writes nothing.
        click(c.buttons.last());
        ASSERT_TRUE(testsupport::waitUntil([&] { return flow->done; }));
        EXPECT_FALSE(flow->error);
        // The next round waits for exactly two routes, so this dialog has to be gone first.
        waitForRoutes(1);
    }

    // A reservation without an order, for a user who may not write, ends the flow without a
    // dialog.
    auto nothing = launch(AssemblyPlanPageActions::openReservationActions(
        false, page(), controller, seedReservation(QStringLiteral("r5"), AssemblyReservationType::placeholder)));
    // The end of the flow is awaited before counting. Right after the launch a count of 1 could
    // simply mean that nothing had opened yet.
    ASSERT_TRUE(testsupport::waitUntil([&] { return nothing->done; }));
    EXPECT_EQ(routeCount(), 1);
}

// Delete asks nothing and the dialog does not wait for it; the reservation is gone from the store.
TEST_F(AssemblyPlanActionsTest, DeletingAReservationWritesAtOnceWithoutAConfirmation)
{
    // Seeded before the plan starts, yet plan() still waits for 0, because it counts orders and
    // not reservations.
    const AssemblyReservation reservation = seedReservation(QStringLiteral("r1"), AssemblyReservationType::dayBlock);
    AssemblyPlanController &controller = plan(QStringLiteral("owner@a.test"));
    auto flow = launch(AssemblyPlanPageActions::openReservationActions(true, page(), controller, reservation));
    waitForDialog();
    click(QStringLiteral("assemblyPlanReservationDelete"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return flow->done; }));
    waitForRoutes(1);
    // The flow has ended while the delete still runs; the plan is busy until the store answers.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !controller.isBusy(); }));
    EXPECT_FALSE(storedReservation(QStringLiteral("r1")).has_value());
    // A delete that worked shows no toast; a failed one does, as the last test checks.
    EXPECT_TRUE(currentToastText().isEmpty());
}

// A day gets a placeholder from the form, trimmed; editing it through the form keeps its day,
// and a link picked in the link sheet lands on it.
TEST_F(AssemblyPlanActionsTest, TheFormCreatesEditsAndLinksWithoutMovingTheReservation)
{
    // The order has no day, so plan() waits for an empty list while the form and the link sheet
    // can still offer it.
    const Order waiting = seedApproved(QStringLiteral("o9"));
    AssemblyPlanController &controller = plan(QStringLiteral("owner@a.test"));
    const QString day = dayOfShownMonth(15);
    auto creating = launch(AssemblyPlanPageActions::createReservation(page(), controller, day));
    ASSERT_TRUE(waitOnTop(QStringLiteral("assemblyPlanUnscheduledOrder_o9")));
    click(QStringLiteral("assemblyPlanReservationType_placeholder"));
    auto *customer = waitOnTop(QStringLiteral("assemblyPlanReservationCustomer"));
    ASSERT_TRUE(customer);
    // The object name belongs to the field around the input, so the line edit is looked up inside
    // it.
    customer->findChild<QLineEdit *>()->setFocus();
    // The spaces at both ends are typed on purpose: the controller and the store must both hold
    // "Kaya Tarim" without them.
    QTest::keyClicks(customer->findChild<QLineEdit *>(), QStringLiteral(" Kaya Tarim "));
    click(QStringLiteral("assemblyPlanReservationSave"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return creating->done; }));
    EXPECT_FALSE(creating->error);
    // The controller's list fills through its watch, some time after the write. This is the only
    // reservation so far, because r2 is seeded further down, so first() must be the new one. Its
    // id is not known to the test in advance.
    ASSERT_TRUE(testsupport::waitUntil([&] { return controller.reservations().size() == 1; }));
    const AssemblyReservation created = controller.reservations().first();
    EXPECT_EQ(created.reservationDate, day);
    EXPECT_EQ(created.customerName, QStringLiteral("Kaya Tarim"));
    EXPECT_EQ(storedReservation(created.id)->customerName, QStringLiteral("Kaya Tarim"));

    auto editing = launch(AssemblyPlanPageActions::openReservationActions(true, page(), controller, created));
    waitForDialog();
    click(QStringLiteral("assemblyPlanReservationEdit"));
    click(QStringLiteral("assemblyPlanReservationType_dayBlock"));
    // The button is named after the label's key, so the click does not depend on the language.
    click(QStringLiteral("assemblyPlanDayBlockPreset_assembly_plan_day_block_note_weather"));
    click(QStringLiteral("assemblyPlanReservationSave"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return editing->done; }));
    EXPECT_FALSE(editing->error);
    // Read from the store, since the controller's list may still hold the placeholder at this
    // moment.
    const std::optional<AssemblyReservation> edited = storedReservation(created.id);
    ASSERT_TRUE(edited);
    EXPECT_EQ(edited->type, AssemblyReservationType::dayBlock);
    // The type has changed from placeholder to day block, but the day is still the 15th.
    EXPECT_EQ(edited->reservationDate, day);

    const AssemblyReservation placeholder = seedReservation(QStringLiteral("r2"), AssemblyReservationType::placeholder);
    auto linking = launch(AssemblyPlanPageActions::openReservationActions(true, page(), controller, placeholder));
    waitForDialog();
    click(QStringLiteral("assemblyPlanReservationLink"));
    click(QStringLiteral("assemblyPlanLinkOrder_o9"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return linking->done; }));
    EXPECT_FALSE(linking->error);
    // Linking writes two documents. The reservation gets the order's id, and the order, which had
    // no day, is planned on the reservation's day, the 12th.
    EXPECT_EQ(storedReservation(QStringLiteral("r2"))->orderId, waiting.id);
    EXPECT_EQ(AssemblyPlanDateCodec::dateKeyFromAssemblyDate(storedOrder(waiting.id)->plannedAssemblyDate), placeholder.reservationDate);
}

// Who may set and clear gets the full dialog; an order without a day offers setting only; who may
// only open gets the two-button dialog; who may do none of it gets nothing.
TEST_F(AssemblyPlanActionsTest, AnOrdersActionsFollowTheRightsAndItsDay)
{
    const Order dated = seedApproved(QStringLiteral("o1"), {dayOfShownMonth(3)}, 1);
    const Order undated = seedApproved(QStringLiteral("o2"), {}, 2);
    // An empty button list means that no dialog may open. An empty dateText leaves the label of
    // the date button unchecked, as that dialog has no such button.
    const struct {
        const char *email;
        Order order;
        QStringList buttons;
        QString dateText;
    } cases[] = {
        {"owner@a.test", dated,
         {"assemblyPlanOrderOpen", "assemblyPlanOrderDate", "assemblyPlanOrderDays", "assemblyPlanOrderClear",
          "assemblyPlanOrderActionsCancel"},
         LabelTranslation::translate(QStringLiteral("order_change_assembly_date_action"))},
        {"owner@a.test", undated,
         {"assemblyPlanOrderOpen", "assemblyPlanOrderDate", "assemblyPlanOrderActionsCancel"},
         LabelTranslation::translate(QStringLiteral("order_set_assembly_date_action"))},
        {"viewer@a.test", dated, {"assemblyPlanOrderOpen", "assemblyPlanOrderActionsCancel"}, QString()},
        {"staff@a.test", dated, {}, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.email);
        // How many orders each user sees does not matter here, so the wait is only for the end of
        // loading. The order is handed to the action directly.
        AssemblyPlanController &controller = plan(QString::fromLatin1(c.email), std::nullopt);
        // Unlike the reservation actions, this call takes no write flag. The signed-in user
        // decides, which is why the same dated order gives three different results.
        auto flow = launch(AssemblyPlanPageOrderActions::openOrderActions(page(), controller, c.order));
        if (c.buttons.isEmpty()) {
            ASSERT_TRUE(testsupport::waitUntil([&] { return flow->done; }));
            EXPECT_EQ(routeCount(), 1);
            // This also passes over the sign-out below. The row without buttons is the last one,
            // so no other sign-in follows it.
            continue;
        }
        EXPECT_EQ(waitForDialog(), c.buttons);
        EXPECT_EQ(dialogTitle(), c.order.customerTitle);
        if (!c.dateText.isEmpty()) {
            EXPECT_EQ(topWidget()->findChild<VyrelButton *>(QStringLiteral("assemblyPlanOrderDate"))->text(), c.dateText);
        }
        click(QStringLiteral("assemblyPlanOrderActionsCancel"));
        ASSERT_TRUE(testsupport::waitUntil([&] { return flow->done; }));
        waitForRoutes(1);
        // Signs out so that the next plan() starts with its own user and a new controller.
        signOutUser();
    }
}

// A day picked in the date picker moves the order there; cancelling a picker leaves the order as
// it was and the dialog open.
TEST_F(AssemblyPlanActionsTest, PickingADayMovesTheOrderAndCancellingChangesNothing)
{
    // Two days in a row, so that moving the order also shows what happens to its second day.
    const Order order = seedApproved(QStringLiteral("o1"), {dayOfShownMonth(3), dayOfShownMonth(4)});
    AssemblyPlanController &controller = plan(QStringLiteral("owner@a.test"), 1);
    auto flow = launch(AssemblyPlanPageOrderActions::openOrderActions(page(), controller, order));
    waitForDialog();
    EXPECT_EQ(topWidget()->findChild<VyrelButton *>(QStringLiteral("assemblyPlanOrderDays"))->text(),
              LabelTranslation::translateTitleCase(QStringLiteral("assembly_plan_edit_assembly_days_action")));

    click(QStringLiteral("assemblyPlanOrderDays"));
    ASSERT_TRUE(waitOnTop(QStringLiteral("assemblyPlanOccupancyPicker")));
    click(QStringLiteral("assemblyPlanOccupancyCancel"));
    // The picker has no button column, so a filled list means that the dialog is on top again.
    ASSERT_TRUE(testsupport::waitUntil([&] { return routeCount() == 2 && !dialogButtons().isEmpty(); }));
    click(QStringLiteral("assemblyPlanOrderDate"));
    auto *picker = waitOnTop<AssemblyVyrelDatePickerSheet>(QStringLiteral("assemblyVyrelDatePicker"));
    ASSERT_TRUE(picker);
    // The picker opens on the first of the order's two days.
    EXPECT_EQ(AssemblyPlanDateCodec::dateKeyFromCalendarDate(picker->selectedDay()), dayOfShownMonth(3));
    click(QStringLiteral("assemblyVyrelDatePickerCancel"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return routeCount() == 2 && !dialogButtons().isEmpty(); }));
    EXPECT_EQ(storedOrder(order.id)->plannedAssemblyDateKeys, order.plannedAssemblyDateKeys);
    // Cancelling a picker goes back to the dialog and does not end the flow, so the date button
    // can be used again.
    EXPECT_FALSE(flow->done);

    click(QStringLiteral("assemblyPlanOrderDate"));
    picker = waitOnTop<AssemblyVyrelDatePickerSheet>(QStringLiteral("assemblyVyrelDatePicker"));
    ASSERT_TRUE(picker);
    AssemblyVyrelMonthCalendar *calendar = picker->calendar();
    const QDate target = AssemblyPlanDateCodec::calendarDateFromDateKey(dayOfShownMonth(20));
    // The click goes to the rectangle that the calendar reports for the day, in the calendar's own
    // coordinates. The 20th is in the same month as the selected 3rd, so the test does not turn
    // the page.
    QTest::mouseClick(calendar, Qt::LeftButton, {}, calendar->dayRect(target).center());
    click(QStringLiteral("assemblyVyrelDatePickerConfirm"));
    // Confirming a day, unlike cancelling, ends the whole flow and closes the dialog.
    ASSERT_TRUE(testsupport::waitUntil([&] { return flow->done; }));
    EXPECT_FALSE(flow->error);
    waitForRoutes(1);
    // A two-day order keeps its pattern: it now starts on the 20th.
    EXPECT_EQ(OrderAssemblyOccupancy::dateKeys(*storedOrder(order.id)), (QStringList{dayOfShownMonth(20), dayOfShownMonth(21)}));
}

// With the server gone, a write fails: the delete that nobody waits for and the order dialog's
// clear both say that nothing was saved, and the dialog takes input again.
TEST_F(AssemblyPlanActionsTest, AFailedWriteSaysNothingWasSaved)
{
    const Order order = seedApproved(QStringLiteral("o1"), {dayOfShownMonth(3)});
    const AssemblyReservation reservation = seedReservation(QStringLiteral("r1"), AssemblyReservationType::dayBlock);
    AssemblyPlanController &controller = plan(QStringLiteral("owner@a.test"), 1);
    const QString nothingSaved = LabelTranslation::translate(QStringLiteral("assembly_plan_nothing_saved"));
    // With an empty text the comparisons below would already match when no toast is shown.
    ASSERT_FALSE(nothingSaved.isEmpty());

    auto deleting = launch(AssemblyPlanPageActions::openReservationActions(true, page(), controller, reservation));
    waitForDialog();
    // The server goes only after the plan has loaded and the dialog is open, so the write is what
    // fails.
    server->kill();
    click(QStringLiteral("assemblyPlanReservationDelete"));
    // Both conditions are needed: the flow does not wait for the delete, so it can be done before
    // the toast appears.
    ASSERT_TRUE(testsupport::waitUntil([&] { return deleting->done && currentToastText() == nothingSaved; })) << currentToastText().toStdString();
    // The failure is told by the toast alone; the flow itself ends without an error.
    EXPECT_FALSE(deleting->error);
    waitForRoutes(1);

    auto clearing = launch(AssemblyPlanPageOrderActions::openOrderActions(page(), controller, order));
    waitForDialog();
    auto *body = topWidget()->findChild<OrderActionsDialogBody *>();
    ASSERT_TRUE(body);
    // Both failures show the same text. The first toast has to be gone, or it would be taken for
    // the answer to the clear. deleteLater() acts only once events run, hence the wait that
    // follows.
    AppSnackBar::current()->deleteLater();
    ASSERT_TRUE(testsupport::waitUntil([&] { return currentToastText().isEmpty(); }));
    click(QStringLiteral("assemblyPlanOrderClear"));
    // The text alone is not enough, since the dialog must also have dropped its busy state before
    // its buttons are checked.
    ASSERT_TRUE(testsupport::waitUntil([&] { return currentToastText() == nothingSaved && !body->isBusy(); })) << currentToastText().toStdString();
    EXPECT_FALSE(controller.isBusy());
    // The clear is awaited by the dialog, so after a failure the dialog is still there and the
    // user can try again or cancel.
    EXPECT_EQ(routeCount(), 2) << "the dialog stays open";
    EXPECT_TRUE(topWidget()->findChild<QAbstractButton *>(QStringLiteral("assemblyPlanOrderClear"))->isEnabled());
    click(QStringLiteral("assemblyPlanOrderActionsCancel"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return clearing->done; }));
}

} // namespace
} // namespace assemblyplantest

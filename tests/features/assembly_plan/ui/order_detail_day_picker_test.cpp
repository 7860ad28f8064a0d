/*
 * Checks the path from the order detail's assembly date button through the plan's day picker and
 * back to the order. The fixture installs the links that give the orders feature its picker, and
 * takes the picker away again afterwards. The test opens an order, picks another day with real
 * clicks, and compares day keys both on the page and in the store.
 */
#include "app/assembly_plan_order_links.h"
#include "features/assembly_plan/widgets/assembly_vyrel_date_picker.h"
#include "features/assembly_plan/widgets/assembly_vyrel_month_calendar.h"
#include "features/orders/domain/rules/assembly_plan_date_codec.h"
#include "features/orders/detail/widgets/order_assembly_date_picker.h"
#include "features/orders/detail/widgets/order_date_field_actions.h"
#include "tests/features/orders/ui/order_detail_page_fixture.h"

#include <QTest>

namespace {

using features::assembly_plan::AssemblyVyrelDatePickerSheet;
using features::assembly_plan::AssemblyVyrelMonthCalendar;

// The order detail with the application's links between the plan and the orders installed.
class OrderDetailDayPickerTest : public OrderDetailPageTest {
protected:
    void SetUp() override
    {
        OrderDetailPageTest::SetUp();
        app::AssemblyPlanOrderLinks::install();
    }
    void TearDown() override
    {
        // The picker is set through a free function and not on a page, so it is emptied here to
        // keep it from reaching later tests.
        features::orders::setOrderAssemblyDatePicker({});
        OrderDetailPageTest::TearDown();
    }
};

// The assembly date is picked in the plan's day picker, open on today as the plan counts days;
// the day confirmed there is the order's new day.
TEST_F(OrderDetailDayPickerTest, TheAssemblyDateIsPickedWithThePlansDayPicker)
{
    Order order = approvedOrder(1);
    seedOrder(order);
    signIn(QStringLiteral("owner@a.test"));
    OrderDetailPage *page = openPage(order);
    ASSERT_TRUE(page && page->dateActions());
    press(page, QStringLiteral("orderSetAssemblyDateButton"));
    AssemblyVyrelDatePickerSheet *picker = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (picker = onTop<AssemblyVyrelDatePickerSheet>(QStringLiteral("assemblyVyrelDatePicker"))) != nullptr; }));
    const QString today = AssemblyPlanDateCodec::dateKeyFromUtc(cloud::Timestamp::now());
    EXPECT_EQ(AssemblyPlanDateCodec::dateKeyFromCalendarDate(picker->selectedDay()), today);

    AssemblyVyrelMonthCalendar *calendar = picker->calendar();
    const QDate first = calendar->shownMonth();
    // Picks a day that differs from the selected one and exists in each month: with the 14th
    // selected it takes the 15th, with the 3rd selected the 14th. A click that did nothing would
    // thus leave the wrong key.
    const QDate chosen(first.year(), first.month(), picker->selectedDay().day() == 14 ? 15 : 14);
    QTest::mouseClick(calendar, Qt::LeftButton, {}, calendar->dayRect(chosen).center());
    pressOnTop(QStringLiteral("assemblyVyrelDatePickerConfirm"));
    const QString key = AssemblyPlanDateCodec::dateKeyFromCalendarDate(chosen);
    // The page takes the new date some time after the confirm, so the test waits for it before it
    // reads the stored order.
    ASSERT_TRUE(waitUntil([&] { return AssemblyPlanDateCodec::dateKeyFromAssemblyDate(page->order().plannedAssemblyDate) == key; }));
    EXPECT_EQ(AssemblyPlanDateCodec::dateKeyFromAssemblyDate(storedOrder(QStringLiteral("o1"))->plannedAssemblyDate), key);
}

} // namespace

/*
 * Checks how the calendar's cells, badges and tiles turn a day's state into colours, texts and
 * clicks, with no server or navigator behind them. A PlanRecorder holds plain lists of orders and
 * reservations, and its week() turns them into the day data for the week strip and the month grid.
 * The widgets are built directly and read through their accessors. Where the current day matters,
 * TodayIs fixes it before they are built.
 */
#include "features/assembly_plan/widgets/assembly_plan_day_status.h"
#include "features/assembly_plan/widgets/assembly_vyrel_calendar_legend.h"
#include "features/assembly_plan/widgets/assembly_vyrel_month_cell.h"
#include "features/assembly_plan/widgets/assembly_vyrel_month_grid.h"
#include "features/assembly_plan/widgets/assembly_vyrel_month_status_badge.h"
#include "features/assembly_plan/widgets/assembly_vyrel_order_tile.h"
#include "features/assembly_plan/widgets/assembly_vyrel_reservation_tile.h"
#include "features/assembly_plan/widgets/assembly_vyrel_week_overview.h"
#include "features/orders/domain/rules/order_work_order_display.h"
#include "features/reporting/domain/reporting_period_resolver.h"
#include "tests/features/assembly_plan/ui/assembly_plan_screen_fixture.h"
#include "ui/theme/app_assembly_plan_colors.h"

#include <QGridLayout>

using namespace assemblyplanscreen;

class AssemblyPlanCalendarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LabelTranslation::setCurrentLanguage(QStringLiteral("en"));
        // The light theme is fixed here because the expected colours are read from the current
        // theme and the weekend colours are asked for in their light form.
        VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(false));
    }
    void TearDown() override { LabelTranslation::setCurrentLanguage(QStringLiteral("tr")); }

    static const ui::VyrelColorScheme &colours() { return VyrelThemeScope::current().colors; }

    // The date lies in the middle of the month, so no time zone could move it out of May.
    static reporting::ReportingPeriod may2024()
    {
        return reporting::ReportingPeriodResolver::resolve(QDateTime(QDate(2024, 5, 15), QTime(9, 0), Qt::UTC),
                                                           reporting::ReportingPeriodType::month);
    }
};

// The rows follow the order in which the rules win: closed, then today, then scheduled, then
// weekend, then a free weekday. Each row but the last also sets flags of weaker rules, so a change
// of order shows up.
TEST_F(AssemblyPlanCalendarTest, ClosedWinsOverTodayAndEveryStateHasItsColours)
{
    using Status = AssemblyPlanDayStatus;
    struct Case {
        const char *name;
        // The four values are closed, the number of jobs, weekend and today. {false, 2, true,
        // true} is thus an open weekend day with two jobs that is also today, and it gets today's
        // full primary fill with an outline of 2.
        Status status;
        QColor fill;
        QColor accent;
        qreal width;
    };
    const QColor weekendFill = ui::AppAssemblyPlanColors::vyrelWeekendBackground(false);
    const QList<Case> cases = {
        {"closed today", Status{true, 3, true, true}, AssemblyPlanStatusColors::withAlpha(colours().destructive, 0.2), colours().destructive, 1.5},
        {"today scheduled on a weekend", Status{false, 2, true, true}, colours().primary, colours().primaryForeground, 2},
        {"scheduled weekend", Status{false, 1, true, false}, AssemblyPlanStatusColors::withAlpha(colours().primary, 0.2), colours().primary, 1.5},
        {"free weekend", Status{false, 0, true, false}, weekendFill, ui::AppAssemblyPlanColors::weekendAccent(false), 1.5},
        {"free weekday", Status{false, 0, false, false}, colours().muted, colours().foreground, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const AssemblyPlanStatusColors resolved = AssemblyPlanStatusColors::resolve(c.status);
        EXPECT_EQ(resolved.fill, c.fill);
        EXPECT_EQ(resolved.accent, c.accent);
        EXPECT_EQ(resolved.outlineWidth, c.width);
    }

    // The same rule on a month cell and its badge: today that is closed is drawn closed.
    TodayIs today(kMonday);
    PlanRecorder plan;
    // The Monday has a job as well as a block, and it is both today and the selected day, so being
    // closed has to win over three other states at once.
    plan.orders = {plannedOrder(QStringLiteral("a"), QStringLiteral("Aras"), {kMonday})};
    plan.reservations = {reservation(QStringLiteral("block"), kMonday, AssemblyReservationType::dayBlock)};
    AssemblyVyrelMonthGrid grid(may2024(), plan.week(), kMonday, {}, false);
    AssemblyVyrelMonthCell *cell = grid.cellFor(kMonday);
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(cell->status().isToday);
    EXPECT_EQ(cell->fillColor(), AssemblyPlanStatusColors::withAlpha(colours().destructive, 0.2));
    // Selected and closed keeps the closed outline.
    EXPECT_EQ(cell->outlineColor(), colours().destructive);
    // Without the block the badge would have a count of 1 to show.
    EXPECT_EQ(cell->badge()->text(), QStringLiteral("!"));
}

TEST_F(AssemblyPlanCalendarTest, ACountOfTenWidensTheBadgeWhileNineStaysRound)
{
    for (auto scale : {AssemblyVyrelMonthStatusBadge::Scale::month, AssemblyVyrelMonthStatusBadge::Scale::overview}) {
        for (bool compact : {false, true}) {
            // Builds a badge only to ask for its preferred size, so nothing has to be shown. The
            // scale and compact flag of the running loops are used, which makes four combinations.
            auto size = [&](qsizetype count, bool closed = false) {
                return AssemblyVyrelMonthStatusBadge(AssemblyPlanDayStatus{closed, count, false, false}, compact, scale).sizeHint();
            };
            // Equal width and height make the badge round. A single character fits in it, so 0 and
            // 9 have the same size.
            EXPECT_EQ(size(9).width(), size(9).height());
            EXPECT_EQ(size(0), size(9));
            // From two digits on only the width grows: 10 is wider than high, 123 is wider still,
            // and the height stays that of 9.
            EXPECT_GT(size(10).width(), size(10).height());
            EXPECT_EQ(size(10).height(), size(9).height());
            EXPECT_GT(size(123).width(), size(10).width());
            // Closed shows "!" whatever the count.
            EXPECT_EQ(size(10, true), size(9));
        }
    }
    AssemblyVyrelMonthStatusBadge ten(AssemblyPlanDayStatus{false, 10, false, false}, false);
    // The count is written out in full and not cut to something like "9+".
    EXPECT_EQ(ten.text(), QStringLiteral("10"));
}

TEST_F(AssemblyPlanCalendarTest, TheWeekStripNamesEachDaysState)
{
    TodayIs today(kTuesday);
    PlanRecorder plan;
    // Three jobs on a Monday that is also blocked: the strip must say closed and not "3 jobs".
    plan.orders = {plannedOrder(QStringLiteral("a"), QStringLiteral("Aras"), {kMonday}),
                   plannedOrder(QStringLiteral("b"), QStringLiteral("Bora"), {kMonday}),
                   plannedOrder(QStringLiteral("c"), QStringLiteral("Ceren"), {kMonday})};
    // The two placeholders on Wednesday belong to no order, and yet they count as two jobs.
    plan.reservations = {reservation(QStringLiteral("block"), kMonday, AssemblyReservationType::dayBlock),
                         reservation(QStringLiteral("p1"), kWednesday, AssemblyReservationType::placeholder),
                         reservation(QStringLiteral("p2"), kWednesday, AssemblyReservationType::placeholder)};
    QStringList tapped;
    AssemblyVyrelWeekOverview overview(plan.week(), [&](const QString &key) { tapped << key; }, kWednesday, false);
    ASSERT_EQ(overview.cells().size(), 7);
    // The accessible name is a list joined by ", ", and section() returns what follows the first
    // two parts. From "a, b, 2 jobs" it would take "2 jobs".
    auto state = [&](const QString &key) { return overview.cellFor(key)->accessibleName().section(QStringLiteral(", "), 2); };
    EXPECT_EQ(state(kMonday), LabelTranslation::translate(QStringLiteral("assembly_plan_week_overview_closed")));
    EXPECT_EQ(overview.cellFor(kMonday)->findChild<AssemblyVyrelMonthStatusBadge *>()->text(), QStringLiteral("!"));
    EXPECT_EQ(state(kWednesday),
              LabelTranslation::translate(QStringLiteral("assembly_plan_day_job_count")).replace(QStringLiteral("{count}"), QStringLiteral("2")));
    // 11 May 2024 is a Saturday with nothing planned.
    EXPECT_EQ(state(QStringLiteral("2024-05-11")), LabelTranslation::translate(QStringLiteral("assembly_plan_week_overview_weekend")));
    // Tuesday is today here, but the strip's wording still calls it available: being today does
    // not change the text.
    EXPECT_EQ(state(kTuesday), LabelTranslation::translate(QStringLiteral("assembly_plan_week_overview_available")));
    EXPECT_TRUE(overview.cellFor(kWednesday)->property("highlighted").toBool());
    // One job is one, in every language's words.
    const QString language = LabelTranslation::currentLanguage();
    // These are fixed words and not looked up, because a lookup would also accept a wrong
    // singular. They stand in the order English, English, German, Turkish, as the calls below add
    // them.
    const QStringList expected{QStringLiteral("1 job"), QStringLiteral("2 jobs"), QStringLiteral("1 Montage"), QStringLiteral("1 montaj")};
    QStringList said;
    LabelTranslation::setCurrentLanguage(QStringLiteral("en"));
    said << AssemblyPlanDayStatus{false, 1, false, false}.stateText() << AssemblyPlanDayStatus{false, 2, false, false}.stateText();
    LabelTranslation::setCurrentLanguage(QStringLiteral("de"));
    said << AssemblyPlanDayStatus{false, 1, false, false}.stateText();
    LabelTranslation::setCurrentLanguage(QStringLiteral("tr"));
    said << AssemblyPlanDayStatus{false, 1, false, false}.stateText();
    // Put back before the remaining checks, so that a failure there cannot leave the wrong
    // language behind.
    LabelTranslation::setCurrentLanguage(language);
    EXPECT_EQ(said, expected);
    ASSERT_NE(overview.legend(), nullptr);
    EXPECT_EQ(AssemblyVyrelCalendarLegend::labels().size(), 4);

    QTest::mouseClick(overview.cellFor(kWednesday), Qt::LeftButton);
    // The Return key must do the same as a click, so that the strip can be used from the keyboard.
    QTest::keyClick(overview.cellFor(kTuesday), Qt::Key_Return);
    EXPECT_EQ(tapped, (QStringList{kWednesday, kTuesday}));

    // The compact strip is also built without a tap handler and without a highlighted day.
    AssemblyVyrelWeekOverview compact(plan.week(), {}, QString(), true);
    EXPECT_EQ(compact.legend(), nullptr);
}

TEST_F(AssemblyPlanCalendarTest, TheMonthGridHasTheMonthsDaysInMondayFirstWeeks)
{
    TodayIs today(QStringLiteral("2024-05-15"));
    QStringList selected;
    // The grid gets no day data at all and still has to show the whole month, 31 cells for May.
    AssemblyVyrelMonthGrid grid(may2024(), {}, QStringLiteral("2024-05-15"), [&](const QString &key) { selected << key; }, false);
    ASSERT_EQ(grid.cells().size(), 31);
    EXPECT_EQ(grid.cells().first()->cell().dateKey, QStringLiteral("2024-05-01"));
    EXPECT_EQ(grid.cells().last()->cell().dateKey, QStringLiteral("2024-05-31"));
    // 1 May 2024 is a Wednesday: the third column.
    auto *layout = grid.findChild<QGridLayout *>();
    ASSERT_NE(layout, nullptr);
    int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
    // Positions count from zero, so Monday is column 0 and Wednesday is column 2.
    layout->getItemPosition(layout->indexOf(grid.cells().first()), &row, &column, &rowSpan, &columnSpan);
    EXPECT_EQ(column, 2);
    AssemblyVyrelMonthCell *todayCell = grid.cellFor(QStringLiteral("2024-05-15"));
    EXPECT_TRUE(todayCell->isSelected());
    // Selected and today: a primary-foreground outline of width 2.
    EXPECT_EQ(todayCell->outlineColor(), colours().primaryForeground);
    EXPECT_EQ(todayCell->outlineWidth(), 2);
    // The 16th is a free weekday, neither today nor selected, so it has the plain outline of 1.
    EXPECT_EQ(grid.cellFor(QStringLiteral("2024-05-16"))->outlineWidth(), 1);
    QTest::mouseClick(grid.cellFor(QStringLiteral("2024-05-20")), Qt::LeftButton);
    EXPECT_EQ(selected, QStringList{QStringLiteral("2024-05-20")});
    EXPECT_NE(grid.legend(), nullptr);
}

TEST_F(AssemblyPlanCalendarTest, TilesShowTheirOrdersMarksAndTheirReservationsDetails)
{
    // The tile below stands on Tuesday, the middle one of the order's three days.
    orders::Order threeDays = plannedOrder(QStringLiteral("t"), QStringLiteral("Three Days Ltd."), {kMonday, kTuesday, kWednesday});
    threeDays.workOrderNumber = 3012;
    orders::Order oneDay = plannedOrder(QStringLiteral("o"), QStringLiteral("One Day Ltd."), {kMonday});
    oneDay.isOnHold = true;
    AssemblyVyrelOrderTile numbered(threeDays, kTuesday, QStringLiteral("en"), true, {});
    AssemblyVyrelOrderTile unnumbered(oneDay, kMonday, QStringLiteral("en"), true, {});
    const QString days = LabelTranslation::translate(QStringLiteral("assembly_plan_occupancy_day_count")).replace(QStringLiteral("{count}"), QStringLiteral("3"));
    EXPECT_TRUE(numbered.text().contains(days)) << numbered.text().toStdString();
    EXPECT_TRUE(numbered.text().contains(QStringLiteral("3012")));
    // A work order number takes the place of the list label. The second order has no number and so
    // shows the label.
    EXPECT_FALSE(numbered.text().contains(orders::OrderWorkOrderDisplay::listLabel(threeDays)));
    EXPECT_TRUE(unnumbered.text().contains(orders::OrderWorkOrderDisplay::listLabel(oneDay)));
    // The day count appears only for an order of more than one day, so "1" must not be there.
    EXPECT_FALSE(unnumbered.text().contains(
        LabelTranslation::translate(QStringLiteral("assembly_plan_occupancy_day_count")).replace(QStringLiteral("{count}"), QStringLiteral("1"))));
    EXPECT_TRUE(unnumbered.text().contains(LabelTranslation::translate(QStringLiteral("assembly_plan_on_hold_label"))));
    EXPECT_TRUE(numbered.drag()->mayDrag());
    // The payload carries the day of the tile that is dragged, Tuesday, and not the order's first
    // day, Monday.
    EXPECT_EQ(numbered.drag()->payload(), (AssemblyPlanDragMime{AssemblyPlanDragMime::Kind::order, QStringLiteral("t"), kTuesday}));

    AssemblyReservation held = reservation(QStringLiteral("p"), kMonday, AssemblyReservationType::placeholder, QStringLiteral("Kaya"));
    held.tankInfoText = QStringLiteral("20 m3");
    held.note = QStringLiteral("call first");
    AssemblyVyrelReservationTile plain(held, std::nullopt, true, {});
    // The parts stand in a fixed order, joined by ", ": customer, type in capitals, tank details,
    // note.
    EXPECT_EQ(plain.text(), QStringList({QStringLiteral("Kaya"),
                                         LabelTranslation::translate(QStringLiteral("assembly_plan_type_placeholder")).toUpper(),
                                         QStringLiteral("20 m3"), QStringLiteral("call first")})
                                .join(QStringLiteral(", ")));
    held.orderId = QStringLiteral("t");
    // With its order at hand the tile ends with the order's label and leaves out the reservation's
    // own tank details. The third argument is false, so this tile may not be dragged.
    AssemblyVyrelReservationTile linked(held, threeDays, false, {});
    EXPECT_TRUE(linked.text().endsWith(orders::OrderWorkOrderDisplay::listLabel(threeDays)));
    EXPECT_FALSE(linked.text().contains(QStringLiteral("20 m3")));
    EXPECT_FALSE(linked.drag()->mayDrag());
}

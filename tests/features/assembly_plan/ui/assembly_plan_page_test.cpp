/*
 * Runs the plan's page in a window and checks that taps, stepper clicks and drops travel through
 * the controller into the stores and back onto the screen. A test stores its orders, picks the
 * period, calls show() and then waits, because loading, writing and redrawing can finish later
 * than the call that starts them. settled() covers the period and the number of days, shownIds()
 * the tiles of one card, and dayIds() the controller's own list. A reservation store with a gate
 * can hold a write back, which keeps the plan busy while input is tried.
 */
#include "common/dashboard/app_period_nav.h"
#include "common/selection/app_sliding_segmented_control.h"
#include "common/widgets/app_input_blocker.h"
#include "core/stores/local_preferences.h"
#include "features/assembly_plan/controllers/assembly_plan_controller.h"
#include "features/assembly_plan/pages/assembly_plan_page.h"
#include "features/assembly_plan/pages/assembly_plan_page_body.h"
#include "features/assembly_plan/repositories/local_assembly_reservation_repository.h"
#include "features/assembly_plan/widgets/assembly_vyrel_day_header_row.h"
#include "features/assembly_plan/widgets/assembly_vyrel_day_item_slot.h"
#include "features/assembly_plan/widgets/assembly_vyrel_month_cell.h"
#include "features/assembly_plan/widgets/assembly_vyrel_month_grid.h"
#include "features/assembly_plan/widgets/assembly_vyrel_period_nav.h"
#include "features/assembly_plan/widgets/assembly_vyrel_period_selector.h"
#include "features/assembly_plan/widgets/assembly_vyrel_week_overview.h"
#include "features/orders/store/local_order_repository.h"
#include "tests/features/assembly_plan/ui/assembly_plan_screen_fixture.h"

#include <QAbstractButton>
#include <QCoroSignal>
#include <QGraphicsOpacityEffect>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QVariantAnimation>

using namespace assemblyplanscreen;

namespace {

// The device's own reservation store, whose placement writes (every drop is one) wait at a gate
// while a test holds it closed, so the plan stays busy for as long as the test needs.
class GatedReservations : public LocalAssemblyReservationRepository {
public:
    // Waits in front of the write, so a held placement has stored nothing yet. The flag is looked
    // at again after each timeout, and with the gate open the call goes straight on to the base
    // class.
    QCoro::Task<void> savePlacement(AssemblyPlanPlacementWrite placement) override
    {
        while (closed)
            co_await qCoro(&gate, &QTimer::timeout);
        // The base class's task is begun after the gate and awaited, so this one ends when the
        // write is done and fails when it fails.
        QCoro::Task<void> saving = LocalAssemblyReservationRepository::savePlacement(std::move(placement));
        co_await std::move(saving);
    }
    void open()
    {
        // The flag is cleared before the timer starts, so a waiting write finds the gate open when
        // it wakes. A zero timeout fires from the event loop, so the write goes on after open()
        // has returned.
        closed = false;
        gate.start(0);
    }

    bool closed = false;
    // Used for its timeout signal, which is what a held write waits on. SetUp makes it
    // single-shot; otherwise a zero interval would fire over and over.
    QTimer gate;
};

} // namespace

// The plan's page over a controller of its own on the device's stores in a temporary folder:
// the watches, the writes and the redraws are all the real ones. Today is Tuesday 7 May 2024.
class AssemblyPlanPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Points the preferences at the temporary folder before the controller is built and before
        // a test stores anything, so the real settings stay out of it.
        LocalPreferences::resetInstanceForTesting(dir_.filePath(QStringLiteral("prefs")));
        LabelTranslation::setCurrentLanguage(QStringLiteral("en"));
        auth::CurrentUser::setForTesting(user_);
        reservations_.gate.setSingleShot(true);
        AssemblyPlanController::Environment environment;
        // Reads user_ at each call, so a test can still change the user after SetUp, as the
        // read-only test does.
        environment.currentUser = [this] { return user_; };
        environment.companyId = [] { return QStringLiteral("firm"); };
        environment.ownerId = [](const std::optional<auth::AppUser> &u) { return u ? std::optional<QString>(u->id()) : std::nullopt; };
        // The return type is written out because a deduced one would drop the reference. The
        // stores are members declared before plan_, so they outlive the controller that asks for
        // them.
        environment.orderStore = [this]() -> orders::OrderRepository & { return orders_; };
        environment.reservationStore = [this]() -> AssemblyReservationRepository & { return reservations_; };
        plan_ = std::make_unique<AssemblyPlanController>(environment);
    }
    void TearDown() override
    {
        // The page refers to the controller, so it goes first, and the controller goes before the
        // user and the preferences are reset.
        window_.reset();
        plan_.reset();
        auth::CurrentUser::setForTesting(std::nullopt);
        LabelTranslation::setCurrentLanguage(QStringLiteral("tr"));
        LocalPreferences::resetInstanceForTesting();
    }

    void store(const orders::Order &order) { orders_.store(order); }

    // Has to come before any call that goes through body(), since page_ is null until then. Any
    // period or user a test wants from the first drawing is set before it.
    AssemblyPlanPage *show(QSize size = QSize(1000, 900))
    {
        page_ = new AssemblyPlanPage(*plan_);
        window_ = std::make_unique<NavigatorWindow>(page_, size);
        return page_;
    }

    AssemblyPlanPageBody *body() const { return page_->body(); }

    // Waits until the page shows the controller's state after its latest change.
    bool settled() const
    {
        // The end of loading isn't enough, since the page may draw a moment after the controller
        // changes; the page's own state has to match. Days are compared by number and not by
        // content, so tests about items wait on shownIds() instead.
        return testsupport::waitUntil([this] {
            return !plan_->isLoading() && body()->state().dayGroups.size() == plan_->dayGroups().size()
                && body()->state().period == plan_->activePeriod();
        });
    }

    // The ids the day's card shows, in its order, once the plan has finished writing and the
    // card is on screen.
    QStringList shownIds(const QString &key) const
    {
        QStringList ids;
        AssemblyVyrelDaySection *shown = body()->sectionFor(key);
        // The marker keeps a card that isn't ready apart from a card with no items, which gives an
        // empty list. Without it a check for an empty day could pass on a missing card.
        if (plan_->isBusy() || !shown || !shown->isVisible())
            return {QStringLiteral("(not shown)")};
        if (AssemblyVyrelDaySection *section = shown)
            for (AssemblyVyrelDayItemSlot *slot : section->itemSlots())
                ids << slot->itemId();
        return ids;
    }

    // Reads the controller's groups and not the widgets, so it tells what the plan holds whatever
    // is drawn. A day outside the period and a day without items both give an empty list.
    QStringList dayIds(const QString &key) const
    {
        for (const AssemblyPlanDayGroup &group : plan_->dayGroups())
            if (group.dateKey == key) {
                QStringList ids;
                for (const AssemblyPlanItem &item : group.items)
                    ids << item.id();
                return ids;
            }
        return {};
    }

    // Members are destroyed from the bottom up, so the stores outlive the controller and the
    // temporary folder is removed last.
    QTemporaryDir dir_;
    TodayIs today_{kTuesday};
    std::optional<auth::AppUser> user_ = planner();
    orders::LocalOrderRepository orders_;
    GatedReservations reservations_;
    std::unique_ptr<AssemblyPlanController> plan_;
    std::unique_ptr<NavigatorWindow> window_;
    AssemblyPlanPage *page_ = nullptr;
};

TEST_F(AssemblyPlanPageTest, OpensOnTodaysPeriodAndSwitchesBetweenWeekAndMonth)
{
    show();
    ASSERT_TRUE(settled());
    // The month of today, today's card under the grid, and no way back needed.
    ASSERT_NE(body()->monthGrid(), nullptr);
    // One cell for each day of May, with none filled in from April or June.
    EXPECT_EQ(body()->monthGrid()->cells().size(), 31);
    EXPECT_EQ(body()->monthGrid()->cells().first()->cell().dateKey, QStringLiteral("2024-05-01"));
    ASSERT_EQ(body()->daySections().size(), 1);
    EXPECT_EQ(body()->daySections().first()->group().dateKey, kTuesday);
    // The fading sits on the action's parent widget, and no effect at all counts as fully visible.
    auto actionOpacity = [this] {
        auto *effect = qobject_cast<QGraphicsOpacityEffect *>(page_->currentPeriodAction()->parentWidget()->graphicsEffect());
        return effect ? effect->opacity() : 1.0;
    };
    EXPECT_EQ(actionOpacity(), 0);
    EXPECT_FALSE(page_->currentPeriodAction()->isEnabled());

    // A tap on a day of the grid selects it.
    QTest::mouseClick(body()->monthGrid()->cellFor(QStringLiteral("2024-05-20")), Qt::LeftButton);
    // The tap swaps the one card below the grid, which may happen after the click returns, hence
    // the wait on its date.
    ASSERT_TRUE(testsupport::waitUntil([&] { return body()->daySections().size() == 1 && body()->daySections().first()->group().dateKey == QStringLiteral("2024-05-20"); }));

    // The next month: the header action comes back and returns to today's month.
    body()->periodSelector()->nav()->nav()->goNext();
    ASSERT_TRUE(settled());
    EXPECT_EQ(body()->monthGrid()->cells().first()->cell().dateKey, QStringLiteral("2024-06-01"));
    EXPECT_EQ(actionOpacity(), 1);
    page_->currentPeriodAction()->click();
    ASSERT_TRUE(settled());
    EXPECT_EQ(body()->monthGrid()->cells().first()->cell().dateKey, QStringLiteral("2024-05-01"));

    // Week: today's week, Monday first, a card per day.
    plan_->setPeriodType(reporting::ReportingPeriodType::week);
    ASSERT_TRUE(settled());
    ASSERT_NE(body()->weekOverview(), nullptr);
    EXPECT_EQ(body()->monthGrid(), nullptr);
    QStringList days;
    // The strip hands out plain widgets, which carry their day as a dynamic property.
    for (QWidget *cell : body()->weekOverview()->cells())
        days << cell->property("dateKey").toString();
    EXPECT_EQ(days, (QStringList{kMonday, kTuesday, kWednesday, QStringLiteral("2024-05-09"), QStringLiteral("2024-05-10"),
                                 QStringLiteral("2024-05-11"), QStringLiteral("2024-05-12")}));
    EXPECT_EQ(body()->daySections().size(), 7);
    EXPECT_EQ(page_->currentPeriodAction()->text(), LabelTranslation::translate(QStringLiteral("assembly_plan_go_to_this_week")));

    // Two weeks back lands in April; month then shows today's month, not April.
    body()->periodSelector()->nav()->nav()->goPrevious();
    // Left to settle between the steps, so the second one starts from the new week: 6 May, then 29
    // April, then 22 April.
    ASSERT_TRUE(settled());
    body()->periodSelector()->nav()->nav()->goPrevious();
    ASSERT_TRUE(settled());
    EXPECT_EQ(body()->weekOverview()->cells().first()->property("dateKey").toString(), QStringLiteral("2024-04-22"));
    plan_->setPeriodType(reporting::ReportingPeriodType::month);
    ASSERT_TRUE(settled());
    EXPECT_EQ(body()->monthGrid()->cells().first()->cell().dateKey, QStringLiteral("2024-05-01"));
}

TEST_F(AssemblyPlanPageTest, ATapOnTheWeekStripHighlightsTheDayAndScrollsToItsCard)
{
    plan_->setPeriodType(reporting::ReportingPeriodType::week);
    // A window 500 high is too short for the week's seven cards, so there is something to scroll.
    show(QSize(900, 500));
    ASSERT_TRUE(settled());
    QTest::mouseClick(body()->weekOverview()->cellFor(QStringLiteral("2024-05-11")), Qt::LeftButton);
    EXPECT_EQ(body()->highlightedDateKey(), QStringLiteral("2024-05-11"));
    // The highlight is there as soon as the tap returns, while the scrolling may start later, once
    // the event loop runs.
    ASSERT_TRUE(testsupport::waitUntil([&] { return body()->scrollAnimation()->state() == QAbstractAnimation::Running; }));
    EXPECT_EQ(body()->scrollAnimation()->duration(), 280);
    // The animation driven to its end instead of waited for.
    body()->scrollAnimation()->setCurrentTime(280);
    QWidget *card = body()->sectionFor(QStringLiteral("2024-05-11"));
    const int top = card->mapTo(body()->scrollArea()->viewport(), QPoint(0, 0)).y();
    // The card's top should stop 8 percent down the viewport, which is 32 pixels in one 400 high.
    const int expected = qRound(body()->scrollArea()->viewport()->height() * 0.08);
    const QScrollBar *bar = body()->scrollArea()->verticalScrollBar();
    // 11 May is the sixth of seven cards, so the page may run out before its top gets that high.
    // The bar at its maximum is then the right end.
    EXPECT_TRUE(top == expected || bar->value() == bar->maximum()) << top << " " << expected;

    // Another week: nothing highlighted, back at the top.
    body()->periodSelector()->nav()->nav()->goNext();
    ASSERT_TRUE(settled());
    EXPECT_TRUE(body()->highlightedDateKey().isEmpty());
    EXPECT_TRUE(testsupport::waitUntil([&] { return body()->scrollArea()->verticalScrollBar()->value() == 0; }));
}

TEST_F(AssemblyPlanPageTest, DragsBetweenAndWithinDaysReorderThePlanAndStoreIt)
{
    for (const orders::Order &order : {plannedOrder(QStringLiteral("a"), QStringLiteral("Aras"), {kMonday}, 1),
                                       plannedOrder(QStringLiteral("b"), QStringLiteral("Bora"), {kMonday}, 2),
                                       plannedOrder(QStringLiteral("c"), QStringLiteral("Ceren"), {kMonday}, 3),
                                       plannedOrder(QStringLiteral("x"), QStringLiteral("Xanthos"), {kTuesday}, 1)})
        store(order);
    plan_->setPeriodType(reporting::ReportingPeriodType::week);
    show(QSize(900, 2400));
    ASSERT_TRUE(testsupport::waitUntil([&] { return shownIds(kMonday) == QStringList({"a", "b", "c"}); }));

    // Cards and tiles are looked up anew on each call, because a redraw after a drop can replace
    // them; a call should therefore follow a wait on shownIds(). An empty ontoId means the header,
    // and the result tells whether the drop was accepted.
    auto dragOnto = [&](const QString &id, const QString &fromDay, const QString &toDay, const QString &ontoId) {
        AssemblyVyrelDaySection *from = body()->sectionFor(fromDay);
        AssemblyVyrelDaySection *to = body()->sectionFor(toDay);
        std::unique_ptr<QMimeData> mime(from->slotFor(id)->tile()->findChild<AssemblyPlanTileDrag *>()->payload().toMimeData());
        QWidget *target = ontoId.isEmpty() ? static_cast<QWidget *>(to->header()) : to->slotFor(ontoId);
        return dropOn(to, mime.get(), centreIn(to, target));
    };
    // Down within the day: after the target.
    ASSERT_TRUE(dragOnto(QStringLiteral("a"), kMonday, kMonday, QStringLiteral("b")));
    // With b at 1, a goes in at 2, counted with a still at 0, which gives b, a, c.
    ASSERT_TRUE(testsupport::waitUntil([&] { return shownIds(kMonday) == QStringList({"b", "a", "c"}); }));
    // Up within the day: before the target.
    ASSERT_TRUE(dragOnto(QStringLiteral("c"), kMonday, kMonday, QStringLiteral("b")));
    // By now b is first, so c goes in at 0, which gives c, b, a.
    ASSERT_TRUE(testsupport::waitUntil([&] { return shownIds(kMonday) == QStringList({"c", "b", "a"}); }));
    // Onto itself: nothing.
    EXPECT_FALSE(dragOnto(QStringLiteral("b"), kMonday, kMonday, QStringLiteral("b")));
    // From Tuesday onto Monday's header: last of Monday, gone from Tuesday, and stored so.
    ASSERT_TRUE(dragOnto(QStringLiteral("x"), kTuesday, kMonday, QString()));
    ASSERT_TRUE(testsupport::waitUntil([&] { return shownIds(kMonday) == QStringList({"c", "b", "a", "x"}); }));
    EXPECT_EQ(dayIds(kMonday), QStringList({"c", "b", "a", "x"}));
    // An empty list and not the marker: Tuesday's card is still there with nothing on it.
    EXPECT_TRUE(shownIds(kTuesday).isEmpty());
    // Looks past the controller at the stored order. Its days must be Monday alone, with Tuesday
    // taken off and not kept beside it.
    for (const orders::Order &stored : orders_.cachedOrders()) {
        if (stored.id == QLatin1String("x")) {
            EXPECT_EQ(orders::OrderAssemblyOccupancy::dateKeys(stored), QStringList{kMonday});
        }
    }
}

TEST_F(AssemblyPlanPageTest, WhileThePlanSavesTheWholePageTakesNoInput)
{
    store(plannedOrder(QStringLiteral("x"), QStringLiteral("Xanthos"), {kTuesday}, 1));
    plan_->setPeriodType(reporting::ReportingPeriodType::week);
    show(QSize(900, 2400));
    ASSERT_TRUE(testsupport::waitUntil([&] { return shownIds(kTuesday).size() == 1; }));
    // Closed before the drop, so that the drop's own write is the one held back.
    reservations_.closed = true;
    AssemblyVyrelDaySection *tuesday = body()->sectionFor(kTuesday);
    std::unique_ptr<QMimeData> mime(tuesday->slotFor(QStringLiteral("x"))->tile()->findChild<AssemblyPlanTileDrag *>()->payload().toMimeData());
    ASSERT_TRUE(dropOn(body()->sectionFor(kMonday), mime.get(), centreIn(body()->sectionFor(kMonday), body()->sectionFor(kMonday)->header())));
    // The drop was accepted but its write hangs at the gate, so the plan stays busy and the cover
    // stays up until open().
    ASSERT_TRUE(testsupport::waitUntil([&] { return plan_->isBusy() && page_->inputBlocker()->isVisible(); }));

    // Taps land on the cover: the week strip, the stepper and the back action do nothing.
    const QString shownWeek = plan_->activePeriod().key;
    QWidget *root = window_->navigator.get();
    for (QWidget *target : {body()->weekOverview()->cellFor(QStringLiteral("2024-05-11")),
                            static_cast<QWidget *>(body()->periodSelector()->nav()->nav()->nextButton()), page_->backAction()}) {
        const QPoint at = target->mapTo(root, target->rect().center());
        // childAt does the hit test a real click would go through, and it has to find the cover
        // and not the target. QTest sends a click straight to the widget it is given, so clicking
        // the target itself would bypass the cover.
        EXPECT_EQ(root->childAt(at), page_->inputBlocker());
        QTest::mouseClick(root->childAt(at), Qt::LeftButton, Qt::NoModifier, page_->inputBlocker()->mapFrom(root, at));
    }
    // A tap that came through would have highlighted 11 May or moved on to the next week.
    EXPECT_TRUE(body()->highlightedDateKey().isEmpty());
    EXPECT_EQ(plan_->activePeriod().key, shownWeek);
    // A second drop meanwhile is refused by the cards themselves.
    AssemblyVyrelDaySection *wednesday = body()->sectionFor(kWednesday);
    // The payload is the one accepted a moment ago, so the busy plan is what makes the difference.
    EXPECT_FALSE(dropOn(wednesday, mime.get(), centreIn(wednesday, wednesday->header())));

    reservations_.open();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !plan_->isBusy() && !page_->inputBlocker()->isVisible(); }));
    EXPECT_EQ(dayIds(kMonday), QStringList{QStringLiteral("x")});
    // Still the same page, so the tap on the back action didn't close it.
    EXPECT_EQ(window_->find<AssemblyPlanPage>(), page_);
}

TEST_F(AssemblyPlanPageTest, WithoutTheRightThePlanIsReadOnly)
{
    // Both places have to change: the controller asks for user_ through its environment, and
    // auth::CurrentUser still holds the planner from SetUp. This comes before show(), so that the
    // cards are built for the viewer.
    user_ = viewer();
    auth::CurrentUser::setForTesting(user_);
    store(plannedOrder(QStringLiteral("x"), QStringLiteral("Xanthos"), {kTuesday}, 1));
    plan_->setPeriodType(reporting::ReportingPeriodType::week);
    show(QSize(900, 2400));
    ASSERT_TRUE(settled());
    // Makes sure there are cards to look at, since the loop below would pass on an empty list.
    ASSERT_EQ(body()->daySections().size(), 7);
    for (AssemblyVyrelDaySection *section : body()->daySections()) {
        EXPECT_FALSE(section->acceptDrops());
        EXPECT_EQ(section->header()->addButton(), nullptr);
    }
}

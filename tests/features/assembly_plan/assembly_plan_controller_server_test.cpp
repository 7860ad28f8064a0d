/*
 * Runs the plan's controller against a server and checks each action three ways: the result it
 * returns, the documents stored afterwards and the days the plan shows. A test seeds orders or
 * placeholders, opens the plan as one user, waits for the watches to deliver, then calls the
 * placement or reservation operations. Stored values are read past the controller, so a write can
 * be told apart from what is merely shown. Other users act through separate connections, which
 * brings in the server's access rules and edits made at the same time. The clock moves only by
 * hand, so the sort keys and stamps can be compared exactly.
 */
#include "cloud/documents/query_snapshot.h"
#include "core/utils/shown_copy_update.h"
#include "features/orders/domain/orders_errors.h"
#include "tests/features/assembly_plan/assembly_plan_controller_fixture.h"


namespace assemblyplantest {
namespace {

const QString kMay6 = QStringLiteral("2024-05-06");
const QString kMay7 = QStringLiteral("2024-05-07");

// The plan's controller as the application runs it, against a real korvaline-server, on a clock
// the test moves.
class AssemblyPlanControllerOnAServerTest : public OrdersServerFixture {
protected:
    void SetUp() override
    {
        OrdersServerFixture::SetUp();
        // The base set-up can skip or fail, and returning from it does not end this function.
        // `TearDown` still runs then, with both controllers null, which `reset` accepts.
        if (IsSkipped() || HasFatalFailure())
            return;
        AssemblyReservationRepositories::install();
        clock = installPlanClock();
    }
    void TearDown() override
    {
        // The controllers go first, while the clock and the server connection they work with are
        // still there.
        plan.reset();
        other.reset();
        AppClock::setInstanceForTesting(nullptr);
        OrdersServerFixture::TearDown();
    }

    // The plan screen opened by `email` on this computer: the current month, both lists running.
    AssemblyPlanController &openPlan(const QString &email, const QStringList &expectedIds)
    {
        signInUser(email);
        plan = std::make_unique<AssemblyPlanController>();
        // The period is chosen before the watches start, because the placeholders are watched for
        // the range of the shown period.
        plan->goToCurrentPeriod();
        plan->startWatching();
        // An `EXPECT` and not an `ASSERT`, which cannot be used in a function that returns a
        // value; the ids that did arrive are printed on failure.
        EXPECT_TRUE(testsupport::waitUntil([&] { return !plan->isLoading() && orderIds(plan->orders()) == expectedIds; }))
            << orderIds(plan->orders()).join(QLatin1Char(',')).toStdString();
        return *plan;
    }

    // Reads the document itself and not the controller's list, so it tells what was written even
    // when the plan shows something else.
    Order storedOrder(const QString &id) { return OrderJson::fromDocument(valueOf(store->doc(orderPath(id)).get())); }
    std::optional<cloud::Timestamp> storedSortAt(const QString &id) { return storedOrder(id).assemblyPlanSortAt; }
    // The placeholder has to exist and be readable, since the mapped result is dereferenced
    // unchecked.
    AssemblyReservation storedReservation(const QString &id)
    {
        const cloud::DocumentSnapshot doc = valueOf(store->doc(reservationPath(firmA, id)).get());
        return *FirestoreAssemblyReservationRepository::tryMapDocument(id, doc.data());
    }
    void seedReservation(const AssemblyReservation &reservation)
    {
        succeed(store->doc(reservationPath(firmA, reservation.id)).set(FirestoreAssemblyReservationRepository::toFirestore(reservation)));
    }

    // `index` is the slot in the day as shown, with the dragged order still counted: in a day of
    // three, 0 is the front and 3 is behind the last.
    bool place(AssemblyPlanOrderDrag::Payload payload, const QString &target, qsizetype index)
    {
        return valueOf(AssemblyPlanPlacementOps::placePlanItem(*plan, std::move(payload), target, index));
    }
    // Picks the order up in the copy the plan shows at this moment, so the order must be in the
    // plan. `from` is the day of the tile that was grabbed, which matters for an order with
    // several days.
    AssemblyPlanOrderDrag drag(const QString &id, const QString &from)
    {
        return AssemblyPlanOrderDrag{*AssemblyPlanReservationOps::orderById(*plan, id), from};
    }

    std::shared_ptr<ManualClock> clock;
    std::unique_ptr<AssemblyPlanController> plan;
    std::unique_ptr<AssemblyPlanController> other;
};

TEST_F(AssemblyPlanControllerOnAServerTest, ADropOnItsOwnSlotWritesNothingAndAReorderRewritesTheDayInItsNewOrder)
{
    seedOrder(plannedOrder(QStringLiteral("a"), {kMay7}, at(1), ownerA));
    seedOrder(plannedOrder(QStringLiteral("b"), {kMay7}, at(2), ownerA));
    seedOrder(plannedOrder(QStringLiteral("c"), {kMay7}, at(3), ownerA));
    openPlan(QStringLiteral("owner@a.test"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    ASSERT_EQ(dayIds(*plan, kMay7), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));

    const cloud::MapValue before = stored(orderPath(QStringLiteral("a")));
    // The first order dropped at slot 0 is already there. That counts as success and not as a
    // refusal, but the whole document has to stay equal, stamps included.
    EXPECT_TRUE(place(drag(QStringLiteral("a"), kMay7), kMay7, 0));
    EXPECT_EQ(stored(orderPath(QStringLiteral("a"))), before);
    EXPECT_EQ(storedSortAt(QStringLiteral("b")), at(2));

    // The second in front of the first: all three again, a millisecond apart, in the new order.
    EXPECT_TRUE(place(drag(QStringLiteral("b"), kMay7), kMay7, 0));
    EXPECT_FALSE(plan->isBusy());
    // The keys are the clock plus the position: b at 0 ms, a at 1 ms and c at 2 ms. Rewriting the
    // whole day replaces the seeded keys, so the new order does not depend on how the old ones
    // were spaced.
    EXPECT_EQ(storedSortAt(QStringLiteral("b")), planNow(0));
    EXPECT_EQ(storedSortAt(QStringLiteral("a")), planNow(1));
    EXPECT_EQ(storedSortAt(QStringLiteral("c")), planNow(2));
    EXPECT_EQ(dayIds(*plan, kMay7), (QStringList{QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c")}));
    // Only the sort keys were written: who planned them and when stays.
    EXPECT_EQ(storedOrder(QStringLiteral("a")).plannedAssemblyDateAssignedAt, at(0));

    // An order without a day, given this one through the date picker, goes to its end.
    const Order undated = plannedOrder(QStringLiteral("undated"), {}, at(9), ownerA);
    seedOrder(undated);
    clock->advance(std::chrono::milliseconds(100));
    EXPECT_TRUE(valueOf(AssemblyPlanPlacementOps::moveOrderToDate(*plan, undated, kMay7)));
    EXPECT_EQ(dayIds(*plan, kMay7), (QStringList{QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("undated")}));
    EXPECT_EQ(OrderAssemblyOccupancy::dateKeys(storedOrder(QStringLiteral("undated"))), QStringList{kMay7});
    // The clock stands at 100 ms and the order takes position 3 behind b, a and c, which gives
    // 103. The planning stamp below takes the clock without the position, so it is 100.
    EXPECT_EQ(storedSortAt(QStringLiteral("undated")), planNow(103));
    EXPECT_EQ(storedOrder(QStringLiteral("undated")).plannedAssemblyDateAssignedAt, planNow(100));
}

TEST_F(AssemblyPlanControllerOnAServerTest, AMultiDayOrderMovesAsABlockFromTheTileItWasPickedUpBy)
{
    seedOrder(plannedOrder(QStringLiteral("m"), {kMay6, kMay7, QStringLiteral("2024-05-08")}, at(1), orderClerk));
    openPlan(QStringLiteral("approver@a.test"), {QStringLiteral("m")});

    // Grabbed by its tile of the 7th and dropped on the 10th, the order shifts by three days as a
    // whole: 6, 7 and 8 become 9, 10 and 11. Counting from its first day instead would give 10, 11
    // and 12.
    EXPECT_TRUE(place(drag(QStringLiteral("m"), kMay7), QStringLiteral("2024-05-10"), 0));
    const Order moved = storedOrder(QStringLiteral("m"));
    EXPECT_EQ(OrderAssemblyOccupancy::dateKeys(moved),
              (QStringList{QStringLiteral("2024-05-09"), QStringLiteral("2024-05-10"), QStringLiteral("2024-05-11")}));
    // A change of day stamps the one who moved it and the time, here the approver in place of the
    // clerk. Sorting within a day leaves both alone.
    EXPECT_EQ(moved.plannedAssemblyDateAssignedAt, planNow());
    EXPECT_EQ(moved.plannedAssemblyDateAssignedByUserId, approver);
    for (const char *day : {"2024-05-09", "2024-05-10", "2024-05-11"})
        EXPECT_EQ(dayIds(*plan, QString::fromLatin1(day)), QStringList{QStringLiteral("m")}) << day;
    EXPECT_TRUE(dayIds(*plan, kMay6).isEmpty());
}

TEST_F(AssemblyPlanControllerOnAServerTest, AMoveOutsideTheShownPeriodWritesOnlyThatOrderAfterTheDaysLastOne)
{
    seedOrder(plannedOrder(QStringLiteral("june"), {QStringLiteral("2024-06-03")}, at(50), ownerA));
    seedOrder(plannedOrder(QStringLiteral("x"), {kMay7}, at(1), ownerA));
    seedOrder(plannedOrder(QStringLiteral("y"), {kMay7}, at(2), ownerA));
    // The plan holds planned orders of other months too, so the order of 3 June is known while May
    // is shown. That is how a move there can find the last sort key of the day.
    openPlan(QStringLiteral("owner@a.test"), {QStringLiteral("june"), QStringLiteral("x"), QStringLiteral("y")});
    const cloud::MapValue yBefore = stored(orderPath(QStringLiteral("y")));
    const cloud::MapValue juneBefore = stored(orderPath(QStringLiteral("june")));

    // On 3 June the last order sorts at `at(50)`, so x gets that plus 1000 microseconds, one
    // millisecond behind it. Nothing is planned on 4 June, so y simply takes the clock's time.
    const struct {
        const char *order;
        const char *target;
        cloud::Timestamp sortAt;
    } cases[] = {
        {"x", "2024-06-03", cloud::Timestamp::fromMicrosecondsSinceEpoch(at(50).microsecondsSinceEpoch() + 1000)},
        {"y", "2024-06-04", planNow()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.order);
        const QString id = QString::fromLatin1(c.order);
        EXPECT_TRUE(valueOf(AssemblyPlanPlacementOps::moveOrderToDate(*plan, *AssemblyPlanReservationOps::orderById(*plan, id),
                                                                      QString::fromLatin1(c.target))));
        EXPECT_EQ(storedOrder(id).plannedAssemblyDate, AssemblyPlanDateCodec::storageUtcFromDateKey(QString::fromLatin1(c.target)));
        EXPECT_EQ(storedSortAt(id), c.sortAt);
        // Wrapped in a `std::string` to compare the text; two `const char *` would compare
        // addresses. The check belongs to the first round only, because y itself is moved in the
        // second.
        if (c.order == std::string("x")) {
            EXPECT_EQ(stored(orderPath(QStringLiteral("y"))), yBefore);
        }
    }
    // The order already on the target day keeps its document as it was: joining a day outside the
    // period does not rewrite that day.
    EXPECT_EQ(stored(orderPath(QStringLiteral("june"))), juneBefore);
    EXPECT_TRUE(dayIds(*plan, kMay7).isEmpty());
}

TEST_F(AssemblyPlanControllerOnAServerTest, ARefusedPlacementWritesNothing)
{
    addStaff(firmA, QStringLiteral("fitter@a.test"), {{"enterAssemblyAndDelivery", true}});
    seedOrder(plannedOrder(QStringLiteral("open"), {kMay7}, at(1), ownerA));
    Order completed = plannedOrder(QStringLiteral("done"), {kMay7}, at(2), ownerA);
    // Completed through its stages and not through its status: its only stage has an entry, while
    // the status is still approved.
    completed.productionStageSnapshot = {QStringLiteral("Kesim")};
    completed.completedProductionStages = {entry(QStringLiteral("Kesim"))};
    seedOrder(completed);
    Order cancelled = plannedOrder(QStringLiteral("cancelled"), {kMay7}, at(3), ownerA);
    cancelled.status = OrderStatus::cancelled;
    seedOrder(cancelled);
    Order pending = plannedOrder(QStringLiteral("pending"), {kMay7}, at(4), ownerA);
    pending.status = OrderStatus::pendingApproval;
    seedOrder(pending);
    const QStringList all{QStringLiteral("cancelled"), QStringLiteral("done"), QStringLiteral("open"), QStringLiteral("pending")};

    // The first row is refused for the user, on an order that is otherwise open; the other three
    // are refused for the state of the order, although the owner asks.
    const struct {
        const char *user;
        const char *order;
    } refusals[] = {
        {"fitter@a.test", "open"},
        {"owner@a.test", "done"},
        {"owner@a.test", "cancelled"},
        {"owner@a.test", "pending"},
    };
    for (const auto &refusal : refusals) {
        SCOPED_TRACE(std::string(refusal.user) + " " + refusal.order);
        const QString id = QString::fromLatin1(refusal.order);
        const cloud::MapValue before = stored(orderPath(id));
        openPlan(QString::fromLatin1(refusal.user), all);
        // Both ways to a new day are tried, a drop within the shown month and a date in another
        // month, because they are separate operations. A refusal is a plain false and not an
        // exception.
        EXPECT_FALSE(place(drag(id, kMay7), QStringLiteral("2024-05-09"), 0));
        EXPECT_FALSE(valueOf(AssemblyPlanPlacementOps::moveOrderToDate(*plan, *AssemblyPlanReservationOps::orderById(*plan, id),
                                                                       QStringLiteral("2024-06-09"))));
        EXPECT_EQ(stored(orderPath(id)), before);
        EXPECT_FALSE(plan->isBusy());
        signOutUser();
    }
}

// Another computer removes an order of the day while this one drops: the whole drop fails,
// nothing of it is stored and the day shows as before.
class RemovingBeforeThePlacement : public FirestoreAssemblyReservationRepository {
public:
    explicit RemovingBeforeThePlacement(std::function<void()> remove)
        : remove_(std::move(remove))
    {
    }
    QCoro::Task<void> savePlacement(features::assembly_plan::AssemblyPlanPlacementWrite placement) override
    {
        // The removal comes first, so the placement already misses one of its documents when it is
        // saved.
        remove_();
        QCoro::Task<void> saving = FirestoreAssemblyReservationRepository::savePlacement(std::move(placement));
        co_await std::move(saving);
    }

private:
    std::function<void()> remove_;
};

TEST_F(AssemblyPlanControllerOnAServerTest, AFailedDropStoresAndShowsNothingOfItAndIsNotBusyAfterwards)
{
    seedOrder(plannedOrder(QStringLiteral("a"), {kMay7}, at(1), ownerA));
    seedOrder(plannedOrder(QStringLiteral("b"), {kMay7}, at(2), ownerA));
    seedOrder(plannedOrder(QStringLiteral("gone"), {kMay7}, at(3), ownerA));
    signInUser(QStringLiteral("owner@a.test"));
    RemovingBeforeThePlacement failing([this] { succeed(store->doc(orderPath(QStringLiteral("gone"))).deleteDocument()); });
    AssemblyPlanController::Environment environment = AssemblyPlanController::Environment::application();
    // Only the reservation store is exchanged, and the rest stays as the application sets it up.
    // The reordering of a day is saved through this store as well, which is what lets it interfere
    // with the drop.
    environment.reservationStore = [&failing]() -> features::assembly_plan::AssemblyReservationRepository & { return failing; };
    plan = std::make_unique<AssemblyPlanController>(environment);
    plan->goToCurrentPeriod();
    plan->startWatching();
    ASSERT_TRUE(testsupport::waitUntil([&] { return dayIds(*plan, kMay7).size() == 3; }));
    // No delivery may run between the drop and the check below: the day is read as it was shown.
    const auto aShown = AssemblyPlanReservationOps::orderById(*plan, QStringLiteral("a"));

    // Moving b to the front rewrites the keys of all three orders, and one of them no longer
    // exists. The write stands or falls as a whole, so the keys of a and b must not change either.
    EXPECT_EQ(failureText(AssemblyPlanPlacementOps::placePlanItem(*plan, drag(QStringLiteral("b"), kMay7), kMay7, 0)),
              QStringLiteral("not-found"));
    EXPECT_FALSE(plan->isBusy());
    EXPECT_EQ(storedSortAt(QStringLiteral("a")), at(1));
    EXPECT_EQ(storedSortAt(QStringLiteral("b")), at(2));
    EXPECT_EQ(AssemblyPlanReservationOps::orderById(*plan, QStringLiteral("a"))->assemblyPlanSortAt, aShown->assemblyPlanSortAt);
    EXPECT_EQ(AssemblyPlanReservationOps::orderById(*plan, QStringLiteral("b"))->assemblyPlanSortAt, at(2));
    // The removal itself arrives through the watch.
    EXPECT_TRUE(testsupport::waitUntil([&] { return dayIds(*plan, kMay7) == (QStringList{QStringLiteral("a"), QStringLiteral("b")}); }));
}

TEST_F(AssemblyPlanControllerOnAServerTest, TheReservationFormEditsAPlaceholderInPlaceAndLinksOnlyOrdersTheUserMayPlan)
{
    AssemblyReservation linked = aReservation(QStringLiteral("p"), kMay7, ownerA);
    // No order with this id is seeded; the link is there only so the edit below can be seen to
    // remove it.
    linked.orderId = QStringLiteral("someone");
    seedReservation(linked);
    Order unplanned = plannedOrder(QStringLiteral("free"), {}, at(1), ownerA);
    seedOrder(unplanned);
    Order cancelled = plannedOrder(QStringLiteral("cancelled"), {}, at(1), ownerA);
    cancelled.status = OrderStatus::cancelled;
    seedOrder(cancelled);
    // Neither order has a day, so the plan's order list is expected to be empty and the
    // placeholder has to be awaited separately.
    openPlan(QStringLiteral("owner@a.test"), {});
    ASSERT_TRUE(testsupport::waitUntil([&] { return plan->reservations().size() == 1; }));

    // The customer name erased: gone from the stored placeholder with its link; its day stays.
    AssemblyReservationFormInput form;
    form.existingReservation = plan->reservations().first();
    // A different day on purpose: with an existing placeholder the form's day is not applied, and
    // the stored one stays on the 7th.
    form.dateKey = QStringLiteral("2024-05-20");
    form.type = AssemblyReservationType::placeholder;
    form.note = QStringLiteral("call first");
    form.tankInfoText = QStringLiteral("10 m3");
    EXPECT_TRUE(valueOf(AssemblyPlanReservationOps::persistReservationForm(*plan, form)));
    AssemblyReservation edited = storedReservation(QStringLiteral("p"));
    EXPECT_FALSE(edited.customerName.has_value());
    EXPECT_FALSE(edited.orderId.has_value());
    EXPECT_EQ(edited.reservationDate, kMay7);
    EXPECT_EQ(edited.note, QStringLiteral("call first"));
    EXPECT_EQ(edited.updatedAt, planNow());
    EXPECT_FALSE(plan->isBusy());

    // A cancelled order may not be planned: nothing changes.
    EXPECT_FALSE(valueOf(AssemblyPlanReservationOps::linkOrderToReservation(*plan, cancelled, edited)));
    EXPECT_EQ(storedReservation(QStringLiteral("p")), edited);
    EXPECT_FALSE(storedOrder(QStringLiteral("cancelled")).plannedAssemblyDate.has_value());
    EXPECT_FALSE(plan->isBusy());

    // An approved order without a day: planned on the placeholder's day, which now points at it.
    EXPECT_TRUE(valueOf(AssemblyPlanReservationOps::linkOrderToReservation(*plan, unplanned, edited)));
    EXPECT_EQ(OrderAssemblyOccupancy::dateKeys(storedOrder(QStringLiteral("free"))), QStringList{kMay7});
    const AssemblyReservation placeholder = storedReservation(QStringLiteral("p"));
    EXPECT_EQ(placeholder.orderId, QStringLiteral("free"));
    EXPECT_EQ(placeholder.note, QStringLiteral("call first"));
    // The link takes the tank text typed into the placeholder away, while the note stays.
    EXPECT_FALSE(placeholder.tankInfoText.has_value());
    // The day shows one item, the order; its linked placeholder does not appear as a second one.
    EXPECT_TRUE(testsupport::waitUntil([&] { return dayIds(*plan, kMay7) == QStringList{QStringLiteral("free")}; }));

    // Choosing an existing order in the form moves that order to the day, at its end.
    AssemblyReservationFormInput choose;
    choose.dateKey = QStringLiteral("2024-05-21");
    choose.selectedOrderId = QStringLiteral("free");
    EXPECT_TRUE(valueOf(AssemblyPlanReservationOps::persistReservationForm(*plan, choose)));
    EXPECT_EQ(OrderAssemblyOccupancy::dateKeys(storedOrder(QStringLiteral("free"))), QStringList{QStringLiteral("2024-05-21")});
}

// An edit of a placeholder writes only what the form changed, over the copy the plan showed:
// another computer's move meanwhile stays where it put it, and an edit of a field that computer
// changed too is refused without writing anything.
TEST_F(AssemblyPlanControllerOnAServerTest, AReservationEditKeepsAnotherComputersMoveAndRefusesAClash)
{
    seedReservation(aReservation(QStringLiteral("p"), kMay7, ownerA));
    openPlan(QStringLiteral("owner@a.test"), {});
    ASSERT_TRUE(testsupport::waitUntil([&] { return plan->reservations().size() == 1; }));
    // This copy is the base of the first edit below. The form's values are compared with it, and
    // only fields that differ from it count as changed.
    const AssemblyReservation shown = plan->reservations().first();

    // The approver, on a computer of its own, moves it a day back.
    const core::FirestorePathResolver paths(computerOf(QStringLiteral("approver@a.test")), firmA, QStringLiteral("modular_tank"));
    FirestoreAssemblyReservationRepository onB(LocalAssemblyReservationRepository(LocalAssemblyReservationRepository::Scope::firm),
                                               [paths] { return paths; });
    AssemblyReservation moved = shown;
    moved.reservationDate = kMay6;
    features::assembly_plan::AssemblyPlanPlacementWrite move;
    // The pair is the copy the move starts from and the copy it should become; they differ in the
    // date alone.
    move.reservations.append({shown, moved});
    succeed(onB.savePlacement(move));

    // This computer's form, still on the copy it showed before the move.
    AssemblyReservationFormInput form;
    form.existingReservation = shown;
    form.dateKey = kMay7;
    form.type = AssemblyReservationType::placeholder;
    // Copied over because a field left empty in the form counts as erased. That leaves the note as
    // the only change against the shown copy, so the date is not written and the move survives.
    form.customerName = shown.customerName;
    form.tankInfoText = shown.tankInfoText;
    form.note = QStringLiteral("call first");
    EXPECT_TRUE(valueOf(AssemblyPlanReservationOps::persistReservationForm(*plan, form)));
    const AssemblyReservation edited = storedReservation(QStringLiteral("p"));
    EXPECT_EQ(edited.reservationDate, kMay6) << "the other computer's move was undone";
    EXPECT_EQ(edited.note, QStringLiteral("call first"));
    EXPECT_EQ(edited.customerName, shown.customerName);

    // The approver rewrites the note; an edit of the note from the copy before that is refused.
    AssemblyReservation renoted = edited;
    renoted.note = QStringLiteral("from the approver");
    EXPECT_EQ(valueOf(onB.updateReservation(edited, renoted)).note, QStringLiteral("from the approver"));
    form.existingReservation = edited;
    form.note = QStringLiteral("call twice");
    // The form starts from "call first", but the stored note is now "from the approver". Both
    // sides changed the same field, so no merge is possible and the edit fails.
    const std::exception_ptr refused = failureOf(AssemblyPlanReservationOps::persistReservationForm(*plan, form));
    // Has to hold before the next line, since rethrowing a null exception pointer is undefined.
    ASSERT_TRUE(refused);
    EXPECT_THROW(std::rethrow_exception(refused), core::StaleCopyError);
    EXPECT_EQ(storedReservation(QStringLiteral("p")).note, QStringLiteral("from the approver"));
    EXPECT_FALSE(plan->isBusy());
}

TEST_F(AssemblyPlanControllerOnAServerTest, AnOrderClerksPlanShowsOnlyTheOrdersItMaySee)
{
    Order mine = plannedOrder(QStringLiteral("mine"), {kMay7}, at(1), orderClerk);
    seedOrder(mine);
    Order shared = plannedOrder(QStringLiteral("shared"), {kMay7}, at(2), ownerA);
    // Made and planned by the owner, so being listed here is the only thing that lets the clerk
    // see it.
    shared.visibleToUserIds = {orderClerk};
    seedOrder(shared);
    seedOrder(plannedOrder(QStringLiteral("theirs"), {kMay7}, at(3), ownerA));
    openPlan(QStringLiteral("orders@a.test"), {QStringLiteral("mine"), QStringLiteral("shared")});
    EXPECT_EQ(dayIds(*plan, kMay7), (QStringList{QStringLiteral("mine"), QStringLiteral("shared")}));
    // Nor may it place anything.
    EXPECT_FALSE(place(drag(QStringLiteral("mine"), kMay7), QStringLiteral("2024-05-08"), 0));

    // A crafted client asking the plan's question receives the same two, never the third.
    cloud::DocumentStore clerk = computerOf(QStringLiteral("orders@a.test"));
    // Asked without the controller and its own filter, so the result shows what the server itself
    // hands out.
    const cloud::QuerySnapshot planned = valueOf(clerk.collection(rootPath(firmA) + QStringLiteral("/orders"))
                                                     .whereNotEqualTo(QStringLiteral("plannedAssemblyDate"), cloud::Value())
                                                     .get());
    QStringList ids;
    for (const cloud::DocumentSnapshot &doc : planned.docs())
        ids << doc.id();
    ids.sort();
    EXPECT_EQ(ids, (QStringList{QStringLiteral("mine"), QStringLiteral("shared")}));
    EXPECT_EQ(failureText(clerk.doc(orderPath(QStringLiteral("theirs"))).get()), QStringLiteral("permission-denied"));
}

TEST_F(AssemblyPlanControllerOnAServerTest, OnlyWhoPlacesItemsMayReSortAnOrderAndOnlyItsPlaceInTheDay)
{
    seedOrder(plannedOrder(QStringLiteral("planned"), {kMay7}, at(1), ownerA));
    Order clerks = plannedOrder(QStringLiteral("clerks"), {kMay7}, at(2), orderClerk);
    seedOrder(clerks);
    // Builds an update that names the sort field and nothing else. `at` is the time in
    // microseconds as decimal text and hides the helper of that name inside the lambda.
    const auto sortOnly = [](const QString &at) {
        return std::vector<std::pair<cloud::FieldPath, cloud::Value>>{
            {cloud::FieldPath({QStringLiteral("assemblyPlanSortAt")}), cloud::Value(cloud::Timestamp::fromMicrosecondsSinceEpoch(at.toLongLong()))}};
    };
    // An approver re-sorts an order another user planned; the planner stays.
    cloud::DocumentStore approverClient = computerOf(QStringLiteral("approver@a.test"));
    EXPECT_EQ(failureText(approverClient.doc(orderPath(QStringLiteral("planned"))).update(sortOnly(QStringLiteral("1715061600000000")))),
              QString());
    EXPECT_EQ(storedOrder(QStringLiteral("planned")).plannedAssemblyDateAssignedByUserId, ownerA);
    // Not together with another field.
    auto withTitle = sortOnly(QStringLiteral("1715061600001000"));
    withTitle.emplace_back(cloud::FieldPath({QStringLiteral("customerTitle")}), cloud::Value(QStringLiteral("Other")));
    EXPECT_EQ(failureText(approverClient.doc(orderPath(QStringLiteral("planned"))).update(withTitle)), QStringLiteral("permission-denied"));
    // The order clerk may not re-sort even its own order.
    cloud::DocumentStore clerkClient = computerOf(QStringLiteral("orders@a.test"));
    EXPECT_EQ(failureText(clerkClient.doc(orderPath(QStringLiteral("clerks"))).update(sortOnly(QStringLiteral("1715061600000000")))),
              QStringLiteral("permission-denied"));
    EXPECT_EQ(storedSortAt(QStringLiteral("clerks")), at(2));
}

TEST_F(AssemblyPlanControllerOnAServerTest, TwoComputersSeeEachOthersDropsAndADayReorderedOnBothEndsInOneOrder)
{
    seedOrder(plannedOrder(QStringLiteral("a"), {kMay7}, at(1), ownerA));
    seedOrder(plannedOrder(QStringLiteral("b"), {kMay7}, at(2), ownerA));
    seedOrder(plannedOrder(QStringLiteral("c"), {kMay7}, at(3), ownerA));
    const QStringList all{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    openPlan(QStringLiteral("owner@a.test"), all);

    // The second computer: the approver on a connection of its own.
    const core::FirestorePathResolver paths(computerOf(QStringLiteral("approver@a.test")), firmA, QStringLiteral("modular_tank"));
    OtherComputerPlanOrders otherOrders(paths);
    FirestoreAssemblyReservationRepository otherReservations(LocalAssemblyReservationRepository(LocalAssemblyReservationRepository::Scope::firm),
                                                             [paths] { return paths; });
    const AppUser approverUser = userOf(firmA, approver);
    AssemblyPlanController::Environment environment = AssemblyPlanController::Environment::application();
    // The application's settings would give the owner signed in to this process, so user, firm and
    // owner id are all replaced, along with both stores. The clock is still shared by both
    // controllers.
    environment.currentUser = [approverUser] { return std::optional<AppUser>(approverUser); };
    environment.companyId = [this] { return firmA; };
    environment.ownerId = [this](const std::optional<AppUser> &) { return std::optional<QString>(approver); };
    environment.orderStore = [&otherOrders]() -> OrderRepository & { return otherOrders; };
    environment.reservationStore = [&otherReservations]() -> features::assembly_plan::AssemblyReservationRepository & { return otherReservations; };
    other = std::make_unique<AssemblyPlanController>(environment);
    other->goToCurrentPeriod();
    other->startWatching();
    ASSERT_TRUE(testsupport::waitUntil([&] { return dayIds(*other, kMay7) == all; }));

    // A drop here shows there.
    EXPECT_TRUE(place(drag(QStringLiteral("c"), kMay7), kMay7, 0));
    const QStringList cab{QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b")};
    EXPECT_TRUE(testsupport::waitUntil([&] { return dayIds(*other, kMay7) == cab; }));

    // Both reorder the day at once, each its own way: the day ends in one of the two orders on
    // both computers and in the store.
    clock->advance(std::chrono::milliseconds(10));
    // Both drops are begun before either is waited for, and both start from c, a, b. Here b goes
    // to the front, giving b, c, a at 10, 11 and 12 ms; there a goes behind the last, giving c, b,
    // a at the same times. Since each write covers all three keys, the later one replaces the
    // earlier entirely; a mixture would leave equal keys, such as b and c both at 10.
    QCoro::Task<bool> here = AssemblyPlanPlacementOps::placePlanItem(*plan, drag(QStringLiteral("b"), kMay7), kMay7, 0);
    QCoro::Task<bool> there = AssemblyPlanPlacementOps::placePlanItem(
        *other, AssemblyPlanOrderDrag{*AssemblyPlanReservationOps::orderById(*other, QStringLiteral("a")), kMay7}, kMay7, 3);
    EXPECT_TRUE(valueOf(std::move(here)));
    EXPECT_TRUE(valueOf(std::move(there)));
    const QStringList bca{QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("a")};
    const QStringList cba{QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a")};
    QStringList storedOrderOfDay = all;
    // The comparison reads the keys from the store each time, so it may run only after both drops
    // have finished. Every order needs a stored key.
    std::sort(storedOrderOfDay.begin(), storedOrderOfDay.end(),
              [&](const QString &l, const QString &r) { return *storedSortAt(l) < *storedSortAt(r); });
    EXPECT_TRUE(storedOrderOfDay == bca || storedOrderOfDay == cba) << storedOrderOfDay.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(testsupport::waitUntil([&] { return dayIds(*plan, kMay7) == storedOrderOfDay && dayIds(*other, kMay7) == storedOrderOfDay; }));
}

} // namespace
} // namespace assemblyplantest

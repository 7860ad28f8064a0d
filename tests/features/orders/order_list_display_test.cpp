// The texts of an order's card and screens: its status word, its work-order number, its date
// and the names of the people who acted on it.
#include "core/localization/label_translation.h"
#include "features/orders/list/orders_list_controller.h"
#include "features/orders/domain/order_list_status_filter.h"
#include "features/orders/detail/order_actor_display_name.h"
#include "features/orders/list/order_list_card_display.h"
#include "features/orders/domain/rules/order_list_filter.h"
#include "features/orders/domain/rules/order_search_filter.h"
#include "features/orders/detail/order_detail_display.h"
#include "features/orders/list/order_status_display.h"
#include "features/orders/domain/rules/order_work_order_display.h"
#include "order_fixtures.h"

#include <gtest/gtest.h>

using namespace orderfixtures;

namespace {

// The current language is shared by the whole program, so tests that compare English texts set it
// first and put Turkish back afterwards. Tests below that use plain TEST do not get this setup and
// must not rely on translated labels.
class OrderListDisplayTest : public ::testing::Test {
protected:
    void SetUp() override { LabelTranslation::setCurrentLanguage(QStringLiteral("en")); }
    void TearDown() override { LabelTranslation::setCurrentLanguage(QStringLiteral("tr")); }
};

// `done` may not exceed the number of stages, since the loop reads them by index. The order gets
// no work-order number and no hold; tests add what they need to the copy they receive.
Order approvedWithStages(const QStringList &stages, qsizetype done)
{
    Order order = plainOrder();
    order.status = OrderStatus::approved;
    order.productionStageSnapshot = stages;
    for (qsizetype i = 0; i < done; ++i)
        order.completedProductionStages.append(entry(stages.at(i)));
    return order;
}

TEST_F(OrderListDisplayTest, StatusLabelFollowsCancelHoldPendingThenLastStage)
{
    // All the competing signs are present at once: one finished stage, a hold and a cancellation.
    // The cancelled word must win over the other two.
    Order cancelledOnHold = approvedWithStages({QStringLiteral("Cut"), QStringLiteral("Weld")}, 1);
    cancelledOnHold.status = OrderStatus::cancelled;
    cancelledOnHold.isOnHold = true;
    EXPECT_EQ(OrderStatusDisplay::label(cancelledOnHold), LabelTranslation::translate(QStringLiteral("order_status_cancelled")));

    // The same order without the cancellation: the hold now wins over "Cut", the last finished
    // stage.
    Order held = approvedWithStages({QStringLiteral("Cut"), QStringLiteral("Weld")}, 1);
    held.isOnHold = true;
    EXPECT_EQ(OrderStatusDisplay::label(held), LabelTranslation::translate(QStringLiteral("order_status_on_hold")));

    EXPECT_EQ(OrderStatusDisplay::label(plainOrder()), LabelTranslation::translate(QStringLiteral("order_status_pending_approval")));
    // Both stages are done, so the last one gives the word, trimmed from " Weld " to "Weld".
    EXPECT_EQ(OrderStatusDisplay::label(approvedWithStages({QStringLiteral("Cut"), QStringLiteral(" Weld ")}, 2)), QStringLiteral("Weld"));
    EXPECT_EQ(OrderStatusDisplay::label(approvedWithStages({QStringLiteral("Cut")}, 0)),
              LabelTranslation::translate(QStringLiteral("order_status_approved")));
    // A stage entered with a blank label says nothing: the order reads as approved.
    EXPECT_EQ(OrderStatusDisplay::label(approvedWithStages({QStringLiteral("  ")}, 1)),
              LabelTranslation::translate(QStringLiteral("order_status_approved")));
}

// Without a number the label says so in words and the leading badge is absent, but a file still
// needs a name, so the token falls back to the order's id.
TEST_F(OrderListDisplayTest, WorkOrderTextsWithoutNumberAndWithRevision)
{
    const Order unnumbered = plainOrder(QStringLiteral("order-x"));
    EXPECT_EQ(OrderWorkOrderDisplay::localizedLabel(unnumbered), QStringLiteral("Not assigned"));
    EXPECT_EQ(OrderWorkOrderDisplay::listLabel(unnumbered), QStringLiteral("Work Order Not assigned"));
    EXPECT_FALSE(OrderWorkOrderDisplay::listLeadingBadge(unnumbered));
    EXPECT_EQ(OrderWorkOrderDisplay::fileNameToken(unnumbered), QStringLiteral("order-x"));

    Order numbered = plainOrder();
    numbered.workOrderNumber = 3001;
    EXPECT_EQ(OrderWorkOrderDisplay::localizedLabel(numbered), QStringLiteral("3001"));
    // The badge keeps number and revision apart; with no revision the second part is empty rather
    // than a blank text.
    EXPECT_EQ(OrderWorkOrderDisplay::listLeadingBadge(numbered), (OrderWorkOrderBadge{QStringLiteral("3001"), std::nullopt}));

    // The revision is added to both labels and fills the badge's second part. The file name token
    // leaves it out and stays "3001", so it does not tell revisions of one order apart.
    numbered.activeRevisionNumber = 2;
    EXPECT_EQ(OrderWorkOrderDisplay::localizedLabel(numbered), QStringLiteral("3001 (Rev. 2)"));
    EXPECT_EQ(OrderWorkOrderDisplay::listLabel(numbered), QStringLiteral("Work Order 3001 (Rev. 2)"));
    EXPECT_EQ(OrderWorkOrderDisplay::listLeadingBadge(numbered), (OrderWorkOrderBadge{QStringLiteral("3001"), QStringLiteral("Rev. 2")}));
    EXPECT_EQ(OrderWorkOrderDisplay::fileNameToken(numbered), QStringLiteral("3001"));
}

TEST_F(OrderListDisplayTest, DateIsMonthFirstOnlyInEnglish)
{
    // 7 March has a day and a month that differ and are both below ten, so a swapped order or a
    // missing leading zero would show. The language is passed in, not taken from the current
    // setting.
    const QDate date(2025, 3, 7);
    EXPECT_EQ(OrderDetailDisplay::formatDate(date, QStringLiteral("en")), QStringLiteral("03/07/2025"));
    EXPECT_EQ(OrderDetailDisplay::formatDate(date, QStringLiteral("tr")), QStringLiteral("07.03.2025"));
    EXPECT_EQ(OrderDetailDisplay::formatDate(date, QStringLiteral("de")), QStringLiteral("07.03.2025"));
}

TEST_F(OrderListDisplayTest, ActorNameIsDashForMissingUnknownOrBlank)
{
    // One name has spaces around it and one consists of spaces only: the first must come out
    // trimmed, the second must count as no name at all.
    const QList<auth::AppUser> users{auth::AppUser(QStringLiteral("u1"), QStringLiteral("  Ayşe Kaya "), QString()),
                                     auth::AppUser(QStringLiteral("u2"), QStringLiteral("   "), QString())};
    EXPECT_EQ(resolveOrderActorDisplayName(QStringLiteral("u1"), users), QStringLiteral("Ayşe Kaya"));
    EXPECT_EQ(resolveOrderActorDisplayName(QStringLiteral("u2"), users), QStringLiteral("-"));
    EXPECT_EQ(resolveOrderActorDisplayName(QStringLiteral("nobody"), users), QStringLiteral("-"));
    // An empty id and an absent one give the same dash, so callers need not check before asking.
    EXPECT_EQ(resolveOrderActorDisplayName(QString(), users), QStringLiteral("-"));
    EXPECT_EQ(resolveOrderActorDisplayName(std::nullopt, users), QStringLiteral("-"));

    Order order = plainOrder();
    order.createdByUserId = QStringLiteral("u1");
    EXPECT_EQ(resolveOrderCreatedByName(order, users), QStringLiteral("Ayşe Kaya"));
    // With no users loaded the creator cannot be found, and the id is not shown in place of the
    // name.
    EXPECT_EQ(resolveOrderCreatedByName(order, {}), QStringLiteral("-"));
}

using F = OrderListStatusFilter;
using Selection = OrderListStatusFilterSelection;

// An absent result means the text could not be read, which differs from Selection(), the choice of
// all. One bad piece spoils a whole list: "onHold,shipped" is not read as onHold alone. The order
// of the names does not matter when reading.
TEST(OrderListStatusFilterStorageTest, StoredTextsReadAsTheirSelectionOrAsNothing)
{
    const struct {
        std::optional<QString> stored;
        std::optional<Selection> expected;
    } cases[] = {
        {QStringLiteral("onHold"), Selection::only(F::onHold)},
        {QStringLiteral("all"), Selection()},
        {QStringLiteral("pendingApproval,cancelled"), Selection::of({F::pendingApproval, F::cancelled})},
        {QStringLiteral("cancelled,pendingApproval"), Selection::of({F::pendingApproval, F::cancelled})},
        // A single name is matched as it stands; the pieces of a list are trimmed.
        {QStringLiteral(" onHold "), std::nullopt},
        {QStringLiteral("onHold, cancelled"), Selection::of({F::onHold, F::cancelled})},
        {QStringLiteral("all,onHold"), std::nullopt},
        {QStringLiteral("onHold,,cancelled"), std::nullopt},
        {QStringLiteral("onHold,shipped"), std::nullopt},
        {QStringLiteral(","), std::nullopt},
        {QStringLiteral("shipped"), std::nullopt},
        {QString(), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        // Names the stored text in a failure message; the placeholder keeps the absent case apart
        // from the empty one.
        SCOPED_TRACE(c.stored.value_or(QStringLiteral("<absent>")).toStdString());
        EXPECT_EQ(OrderListStatusFilterSelectionStorage::fromStorageValue(c.stored), c.expected);
    }

    EXPECT_EQ(OrderListStatusFilterSelectionStorage::storageValue(Selection()), QStringLiteral("all"));
    // The names are written in a fixed order, not the order they were given in, so equal
    // selections are stored as equal texts and reading one back gives the same selection.
    EXPECT_EQ(OrderListStatusFilterSelectionStorage::storageValue(Selection::of({F::cancelled, F::pendingApproval})),
              QStringLiteral("pendingApproval,cancelled"));
    EXPECT_EQ(OrderListStatusFilterSelectionStorage::storageValue(Selection::only(F::onHold)), QStringLiteral("onHold"));
}

// Follows one selection through a chain of taps. toggle returns a new selection and leaves the old
// one as it was, so every step has to be assigned back before the next.
TEST(OrderListStatusFilterSelectionTest, ToggleSelectsAloneAddsRemovesButNeverEmpties)
{
    // A fresh selection means all, and from there the first tap does not remove a status but
    // selects it alone.
    Selection selection;
    ASSERT_TRUE(selection.isAllSelected());
    selection = selection.toggle(F::pendingApproval);
    EXPECT_EQ(selection, Selection::only(F::pendingApproval));
    // The last one stays.
    selection = selection.toggle(F::pendingApproval);
    EXPECT_EQ(selection, Selection::only(F::pendingApproval));
    selection = selection.toggle(F::cancelled);
    EXPECT_EQ(selection, Selection::of({F::pendingApproval, F::cancelled}));
    EXPECT_EQ(OrderListStatusFilterSelectionStorage::storageValue(selection), QStringLiteral("pendingApproval,cancelled"));
    // With two selected, a tap on one of them removes it, since another remains.
    selection = selection.toggle(F::pendingApproval);
    EXPECT_EQ(selection, Selection::only(F::cancelled));
    // Tapping `all` drops the single status and returns to the full choice.
    selection = selection.toggle(F::all);
    EXPECT_TRUE(selection.isAllSelected());
    // Adding the missing ones one by one ends with all selected as well.
    selection = Selection::only(F::onHold);
    // Starts with onHold and adds the other four. The last tap completes the set, which must then
    // equal the default selection and not be a separate "five chosen" state.
    for (F status : {F::pendingApproval, F::inProduction, F::completed, F::cancelled})
        selection = selection.toggle(status);
    EXPECT_TRUE(selection.isAllSelected());
    EXPECT_EQ(selection, Selection());
}

TEST_F(OrderListDisplayTest, SummaryLabelAndHashDoNotDependOnTheTapOrder)
{
    EXPECT_EQ(Selection().summaryLabel(), QStringLiteral("All"));
    // The same two statuses are tapped in opposite orders. Equal selections must hash alike, with
    // and without a seed, or they would be lost as keys in a QHash or QSet.
    const Selection a = Selection::only(F::cancelled).toggle(F::pendingApproval);
    const Selection b = Selection::only(F::pendingApproval).toggle(F::cancelled);
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_EQ(qHash(a, 7), qHash(b, 7));
    // Pending comes before cancelled in the text although `a` was built with cancelled first.
    EXPECT_EQ(a.summaryLabel(), LabelTranslation::translate(QStringLiteral("orders_filter_pending_approval")) + QStringLiteral(", ")
                                    + LabelTranslation::translate(QStringLiteral("orders_filter_cancelled")));
    EXPECT_NE(qHash(a), qHash(Selection::only(F::cancelled)));
    // Tapping cannot lead to an empty selection, but building one directly can, and its text is
    // empty rather than "All".
    EXPECT_TRUE(Selection::of({}).summaryLabel().isEmpty());
}

TEST(OrderListFilterTest, EachStatusChoiceMatchesItsOrdersOnly)
{
    const QStringList stages{QStringLiteral("Cut"), QStringLiteral("Weld"), QStringLiteral("Test"), QStringLiteral("Ship")};
    Order pending = plainOrder();
    // The three held orders differ in their status beneath the hold. A hold hides pending and in
    // production, while a cancellation hides the hold, the same precedence as in the status word.
    Order heldPending = plainOrder();
    heldPending.isOnHold = true;
    Order heldApproved = approvedWithStages(stages, 1);
    heldApproved.isOnHold = true;
    Order heldCancelled = plainOrder();
    heldCancelled.status = OrderStatus::cancelled;
    heldCancelled.isOnHold = true;
    const Order inProduction = approvedWithStages(stages, 1);
    // An approved order counts as in production even before its first stage is done.
    const Order notStarted = approvedWithStages(stages, 0);
    const Order completed = approvedWithStages(stages, 4);
    // With no stages there is nothing to be in progress or completed, so this order fits none of
    // the single statuses and appears only under the choice of all.
    const Order withoutStages = approvedWithStages({}, 0);

    const struct {
        const char *name;
        Order order;
        QList<F> matching;
    } cases[] = {
        {"pending", pending, {F::pendingApproval}},
        {"held while pending", heldPending, {F::onHold}},
        {"approved and held", heldApproved, {F::onHold}},
        {"cancelled and held", heldCancelled, {F::cancelled}},
        {"in production", inProduction, {F::inProduction}},
        {"approved, no stage done", notStarted, {F::inProduction}},
        {"completed", completed, {F::completed}},
        {"approved without stages", withoutStages, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Every status is tried on every order, so a status that wrongly matches is caught as well
        // as one that is missed. `all` is not among these statuses and is checked after the loop.
        for (F filter : OrderListStatusFilterNames::statuses())
            EXPECT_EQ(OrderListFilter::matches(filter, c.order), c.matching.contains(filter)) << OrderListStatusFilterNames::name(filter).toStdString();
        EXPECT_TRUE(OrderListFilter::matches(F::all, c.order));
        EXPECT_TRUE(OrderListFilter::matchesSelection(c.order, Selection()));
        // Any narrower choice shows the order only through one of its own statuses.
        const Selection allButCancelled = Selection::of({F::pendingApproval, F::onHold, F::inProduction, F::completed});
        ASSERT_FALSE(allButCancelled.isAllSelected());
        // The order without stages shows why this choice is not the same as "everything but
        // cancelled": it is not cancelled, yet it is left out here as well.
        EXPECT_EQ(OrderListFilter::matchesSelection(c.order, allButCancelled),
                  c.matching.contains(F::pendingApproval) || c.matching.contains(F::onHold) || c.matching.contains(F::inProduction)
                      || c.matching.contains(F::completed));
    }
}

TEST_F(OrderListDisplayTest, SearchFoldsCaseAndTheLetterIAndMatchesDigitsAndWorkOrderNumbers)
{
    // Each field set here is the target of some queries: the city for the dotted capital İ, the
    // title for the dotless ı, the phone for digits and the notes for plain text. The remaining
    // matches come from fields the fixture fills.
    Order order = plainOrder();
    order.city = QStringLiteral("İstanbul");
    order.contactPhone = QStringLiteral("+905325551234");
    order.customerTitle = QStringLiteral("IŞIK Yapı");
    order.specialNotes = QStringLiteral("Roof hatch");
    // Only the forms of the letter i fold together; ş, ç, ğ, ö and ü stay letters of their own.
    const struct {
        // "işik" finds "IŞIK" because the forms of i fold together, while "isik" fails on its
        // plain s. "0532 555 12 34" finds +905325551234 despite the spaces and the different
        // prefix, but "0533" does not. A query of spaces filters nothing, and "3001" finds nothing
        // until the order has that number.
        const char *query;
        bool found;
    } cases[] = {
        {"istanbul", true},   {"İSTANBUL", true},     {"ISTANBUL", true},  {"ışık", true},        {"işik", true},  {"isik", false},
        {"532 555", true},    {"0532 555 12 34", true}, {"0533", false}, {"5551234", true}, {"hatch", true},      {"3001", false},
        {"galvaniz", true},   {"  ", true},           {"ankara", false},   {"18cc251f400", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(OrderSearchFilter::matches(order, QString::fromUtf8(c.query)), c.found);
    }

    // The same query that failed in the table now succeeds, so the match comes from the work-order
    // number just set. 3002 shows that a near number is not enough.
    order.workOrderNumber = 3001;
    order.activeRevisionNumber = 2;
    EXPECT_TRUE(OrderSearchFilter::matches(order, QStringLiteral("3001")));
    EXPECT_FALSE(OrderSearchFilter::matches(order, QStringLiteral("3002")));
}

// The list remembers what recent queries found; typing on and back must find exactly what a
// search of every order finds, also when a letter brings digits into the query.
TEST(OrdersListSearchTest, TypingForwardAndBackFindsWhatASearchOfEveryOrderFinds)
{
    // The controller is one shared instance, so it is reset before and after. Otherwise orders,
    // the query or remembered results from one test could reach the next.
    OrdersListController::resetInstanceForTesting();
    QList<Order> orders;
    const QStringList customers{QStringLiteral("Kaya Tarım"), QStringLiteral("Kayalar 1 Yapı"), QStringLiteral("Ab Otel"),
                                QStringLiteral("Özkan Gıda"), QStringLiteral("Aras Enerji")};
    // Forty orders over five customers give eight orders each, with phones running from 05321000
    // to 05321039. Order 7, for example, belongs to "Ab Otel" and has the phone 05321007.
    for (int i = 0; i < 40; ++i) {
        Order o = plainOrder(QStringLiteral("o%1").arg(i));
        o.customerTitle = customers.at(i % customers.size());
        o.contactPhone = QStringLiteral("0532%1").arg(1000 + i);
        orders << o;
    }
    OrdersListController &list = OrdersListController::instance();
    list.setOrdersForTesting(orders);
    // The order of the queries is the test: each runs on what the controller remembers from those
    // before. "kaya" to "kayal" narrows, going back must bring orders back, and the empty text
    // clears the search. From "ab" to "ab1" digits enter, so the result for "ab" may not simply be
    // narrowed further.
    for (const char *typed : {"k", "ka", "kay", "kaya", "kayal", "kaya", "kay", "", "ab", "ab1", "ab10", "ab1", "ab", "1", "10", "1", "  "}) {
        const QString query = QString::fromUtf8(typed);
        SCOPED_TRACE(typed);
        list.setSearchQuery(query);
        // The expected ids come from a full pass over all orders with nothing remembered. The
        // current status selection is applied too, because the controller filters by both.
        QStringList expected;
        for (const Order &order : std::as_const(orders)) {
            if (OrderListFilter::matchesSelection(order, list.statusFilterSelection())
                && (query.trimmed().isEmpty() || OrderSearchFilter::matches(order, query)))
                expected << order.id;
        }
        QStringList found;
        for (const Order &order : list.filteredOrders())
            found << order.id;
        // Lists are compared, not sets, so the orders must also keep the sequence in which they
        // were given.
        EXPECT_EQ(found, expected);
    }
    // The last query was only spaces, which filters nothing by text. This check guards against the
    // loop having compared empty lists all along.
    EXPECT_FALSE(list.filteredOrders().isEmpty());
    OrdersListController::resetInstanceForTesting();
}

TEST_F(OrderListDisplayTest, CardBadgeRules)
{
    const QStringList stages{QStringLiteral("Cut"), QStringLiteral("Weld"), QStringLiteral("Test"), QStringLiteral("Ship")};
    // All four stages are done, so even an urgent priority is no longer shown on the card.
    Order urgentDone = approvedWithStages(stages, 4);
    urgentDone.priority = OrderPriority::urgent;
    EXPECT_FALSE(OrderPriorityDisplay::showsListBadge(urgentDone));
    // A low priority gets a badge as well while work is under way, so the badge does not stand for
    // urgency alone.
    Order lowInProduction = approvedWithStages(stages, 1);
    lowInProduction.priority = OrderPriority::low;
    EXPECT_TRUE(OrderPriorityDisplay::showsListBadge(lowInProduction));
    EXPECT_EQ(OrderPriorityDisplay::listBadgeLabel(lowInProduction), QStringLiteral("Priority: Low"));
    EXPECT_FALSE(OrderPriorityDisplay::showsListBadge(plainOrder()));

    // The planned day is shown while stages remain and disappears once all four are done, even
    // though the date is still stored. An order without a planned day has no badge either.
    Order planned = approvedWithStages(stages, 1);
    planned.plannedAssemblyDate = at();
    EXPECT_TRUE(OrderListAssemblyBadgeDisplay::label(planned, QStringLiteral("en")).has_value());
    Order plannedDone = approvedWithStages(stages, 4);
    plannedDone.plannedAssemblyDate = at();
    EXPECT_FALSE(OrderListAssemblyBadgeDisplay::label(plannedDone, QStringLiteral("en")).has_value());
    EXPECT_FALSE(OrderListAssemblyBadgeDisplay::showsBadge(approvedWithStages(stages, 1)));

    // Either sign is enough for the revised badge: the order's id in the given collection, or an
    // active revision number on the order itself. The three checks cover neither, the first alone
    // and the second alone.
    Order order = plainOrder(QStringLiteral("o-7"));
    EXPECT_FALSE(OrderListRevisedBadgeDisplay::showsBadge(order, {}));
    EXPECT_TRUE(OrderListRevisedBadgeDisplay::showsBadge(order, {QStringLiteral("o-7")}));
    order.activeRevisionNumber = 1;
    EXPECT_TRUE(OrderListRevisedBadgeDisplay::showsBadge(order, {}));

    // Created 2024-05-06 08:00 UTC: the same calendar day in every zone the firm works in.
    EXPECT_TRUE(OrderListMetadataDisplay::primaryLine(plainOrder(), QStringLiteral("en")).endsWith(QStringLiteral(" · #18CC251F400")));
    // A Turkish date such as 07.03.2025 is ten characters long, so this compares just the date at
    // the start of the line. The expected value is converted to local time too, which keeps the
    // check valid in any time zone.
    EXPECT_EQ(OrderListMetadataDisplay::primaryLine(plainOrder(), QStringLiteral("tr")).left(10),
              OrderDetailDisplay::formatDate(at(123456).toDateTime().toLocalTime().date(), QStringLiteral("tr")));
}

// A negative y moves the number up, as y grows downwards in Qt. The shift depends on the size
// passed in, 0.78 at 16 against 0.62 at 14, and is compared with a tolerance because such
// fractions are not exact in floating point.
TEST(OrderListConstantsTest, WorkOrderNumberIsShiftedUpByItsOpticalOffset)
{
    EXPECT_EQ(OrderListConstants::workOrderBadgeNumberOpticalOffset(16).x(), 0);
    EXPECT_NEAR(OrderListConstants::workOrderBadgeNumberOpticalOffset(16).y(), -0.78, 1e-9);
    EXPECT_NEAR(OrderListConstants::workOrderBadgeNumberOpticalOffset(14).y(), -0.62, 1e-9);
}

} // namespace

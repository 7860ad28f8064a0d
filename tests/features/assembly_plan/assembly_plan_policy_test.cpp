/*
 * Checks who may change the plan or open an order from it, which dragged payloads count as
 * completed orders, and what text the tiles show. The rights are tested by running one table of
 * users against an open and a finished copy of the same order. The text tests depend on the
 * current language, which is global state, so a scope object sets it and puts the old one back
 * when the test ends.
 */
#include "core/localization/label_translation.h"
#include "features/assembly_plan/models/assembly_plan_item.h"
#include "features/assembly_plan/utils/assembly_plan_item_display.h"
#include "features/assembly_plan/utils/assembly_plan_policy.h"
#include "features/orders/domain/rules/order_visibility.h"
#include "features/orders/domain/rules/order_work_order_display.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

using namespace features;
using namespace features::assembly_plan;
using features::orders::Order;

namespace {

using User = std::optional<auth::AppUser>;

// Starts from a user with no extra rights; each case then adds just the right it is about.
auth::AppUser staff(const QString &id)
{
    return auth::AppUser(id, QStringLiteral("Staff"), id + QStringLiteral("@example.com"));
}

Order ownOrder(const QString &createdBy)
{
    Order order;
    order.id = QStringLiteral("order-1");
    order.createdByUserId = createdBy;
    order.workOrderNumber = 3012;
    order.customerTitle = QStringLiteral("Acme Su Ltd.");
    return order;
}

// An order counts as finished when its completed stages cover its stage snapshot, here one stage
// of the same name.
Order finished(Order order)
{
    order.productionStageSnapshot = {QStringLiteral("Kesim")};
    order.completedProductionStages = {orders::OrderProductionStageEntry{QStringLiteral("Kesim"), cloud::Timestamp(),
        QStringLiteral("worker-1"), QStringLiteral("Worker"), std::nullopt}};
    return order;
}

// Holds the label language for a block. Scopes may be nested: they end in reverse order, so each
// restores the language it found. Copying is forbidden because a second destructor would restore
// it twice.
class LanguageScope {
public:
    explicit LanguageScope(const QString &language)
        : old_(core::LabelTranslation::currentLanguage())
    {
        core::LabelTranslation::setCurrentLanguage(language);
    }
    ~LanguageScope() { core::LabelTranslation::setCurrentLanguage(old_); }
    LanguageScope(const LanguageScope &) = delete;
    LanguageScope &operator=(const LanguageScope &) = delete;

private:
    QString old_;
};

TEST(AssemblyPlanPolicyTest, OnlyRootManagersAndApproversChangeThePlan)
{
    const Order open = ownOrder(QStringLiteral("someone-else"));
    const Order done = finished(open);
    struct RightCase {
        const char *who;
        // Empty stands for nobody signed in, which must be refused and not dereferenced.
        User user;
        bool write;
    };
    // The last case grants all permissions and then withdraws approval, so the order of the two
    // calls matters. It shows that no other permission opens the plan for writing.
    const RightCase cases[] = {
        {"nobody", std::nullopt, false},
        {"root", staff(QStringLiteral("root-1")).withIsRoot(true), true},
        {"manager", staff(QStringLiteral("manager-1")).withIsManager(true), true},
        {"approver", staff(QStringLiteral("approver-1")).withApproveOrders(true), true},
        {"assembly crew", staff(QStringLiteral("crew-1")).withEnterAssemblyAndDelivery(true), false},
        {"every other right", staff(QStringLiteral("other-1")).withAllPermissions().withApproveOrders(false), false},
    };
    for (const RightCase &c : cases) {
        SCOPED_TRACE(c.who);
        EXPECT_EQ(AssemblyPlanPolicy::canWriteReservations(c.user), c.write);
        // Dragging an open order takes the same right as writing reservations, so both are held to
        // one column.
        EXPECT_EQ(AssemblyPlanPolicy::canDragOrder(open, c.user), c.write);
        // A finished order keeps its day even for the root user.
        EXPECT_FALSE(AssemblyPlanPolicy::canDragOrder(done, c.user));
    }

    EXPECT_FALSE(AssemblyPlanPolicy::canOpenOrderDetail(open, std::nullopt));
    EXPECT_TRUE(AssemblyPlanPolicy::canOpenOrderDetail(ownOrder(QStringLiteral("seller-1")), staff(QStringLiteral("seller-1"))));
    // For someone else's order the expected value comes from the general visibility rule, which
    // ties the plan to that rule and not to a fixed answer.
    EXPECT_EQ(AssemblyPlanPolicy::canOpenOrderDetail(open, staff(QStringLiteral("seller-1"))),
              orders::OrderVisibility::canViewOrder(open, staff(QStringLiteral("seller-1"))));
    EXPECT_TRUE(AssemblyPlanPolicy::canOpenOrderDetail(open, staff(QStringLiteral("manager-1")).withIsManager(true)));

    // A drag can carry an order with its source day, a bare order or a plan item. The completed
    // state has to be found in each form.
    const AssemblyPlanOrderDrag::Payload payloads[] = {
        AssemblyPlanOrderDrag{done, QStringLiteral("2024-05-06")},
        done,
        AssemblyPlanOrderItem{done},
    };
    for (const auto &payload : payloads)
        EXPECT_TRUE(AssemblyPlanOrderDrag::isCompletedOrder(payload)) << payload.index();
    EXPECT_FALSE(AssemblyPlanOrderDrag::isCompletedOrder(AssemblyPlanOrderDrag{open, QStringLiteral("2024-05-06")}));
    // Reservations and an empty payload hold no order, so they are not completed orders.
    EXPECT_FALSE(AssemblyPlanOrderDrag::isCompletedOrder(AssemblyPlanReservationItem(AssemblyReservation{})));
    EXPECT_FALSE(AssemblyPlanOrderDrag::isCompletedOrder(std::monostate{}));
}

TEST(AssemblyPlanDisplayTest, TilesNameReservationsAndDays)
{
    const LanguageScope english(QStringLiteral("en"));
    AssemblyReservation placeholder;
    placeholder.type = AssemblyReservationType::placeholder;
    // Blank but not empty, so the title must trim before it decides to use the fallback.
    placeholder.customerName = QStringLiteral("   ");
    placeholder.tankInfoText = QStringLiteral(" 3x2x2 galvanised ");
    placeholder.note = QStringLiteral(" call first ");
    AssemblyReservation block;
    block.type = AssemblyReservationType::dayBlock;
    block.note = QStringLiteral(" rain ");
    block.tankInfoText = QStringLiteral("  ");

    EXPECT_EQ(AssemblyPlanItemDisplay::reservationTitle(placeholder), QStringLiteral("Tentative booking"));
    placeholder.customerName = QStringLiteral(" Deniz Yapı ");
    EXPECT_EQ(AssemblyPlanItemDisplay::reservationTitle(placeholder), QStringLiteral("Deniz Yapı"));
    EXPECT_EQ(AssemblyPlanItemDisplay::reservationTitle(block), QStringLiteral("rain"));
    block.note.reset();
    EXPECT_EQ(AssemblyPlanItemDisplay::reservationTitle(block), QStringLiteral("Closed day"));
    // The note is put back so that the empty detail list below is meaningful: a block's note is
    // already its title and is not repeated, and its blank tank text is dropped.
    block.note = QStringLiteral("rain");

    // Without a linked order, the tank text comes first and then the note, both trimmed.
    EXPECT_EQ(AssemblyPlanItemDisplay::reservationDetailLines(std::nullopt, placeholder),
              (QStringList{QStringLiteral("3x2x2 galvanised"), QStringLiteral("call first")}));
    EXPECT_TRUE(AssemblyPlanItemDisplay::reservationDetailLines(std::nullopt, block).isEmpty());
    const Order linked = ownOrder(QStringLiteral("seller-1"));
    // A linked order's label replaces the placeholder's own lines instead of joining them.
    EXPECT_EQ(AssemblyPlanItemDisplay::reservationDetailLines(linked, placeholder),
              QStringList{orders::OrderWorkOrderDisplay::listLabel(linked)});

    EXPECT_EQ(AssemblyPlanItemDisplay::reservationTypeLabel(AssemblyReservationType::dayBlock), QStringLiteral("CLOSED DAY"));
    EXPECT_EQ(AssemblyPlanItemDisplay::shortWeekdayLabel(QStringLiteral("2024-06-08")), QStringLiteral("Sat"));
    EXPECT_EQ(AssemblyPlanItemDisplay::shortWeekdayLabel(QStringLiteral("2024-06-10")), QStringLiteral("Mon"));
    // The label has no leading zero, although the key spells the day as 08.
    EXPECT_EQ(AssemblyPlanItemDisplay::dayOfMonthLabel(QStringLiteral("2024-06-08")), QStringLiteral("8"));

    Order order = linked;
    order.city = QStringLiteral("  İzmir ");
    EXPECT_EQ(AssemblyPlanItemDisplay::orderAddressLine(order), QStringLiteral("İzmir"));
    order.city = QStringLiteral("  ");
    // A blank city gives no line at all, not an empty one.
    EXPECT_EQ(AssemblyPlanItemDisplay::orderAddressLine(order), std::nullopt);

    // Opened inside the English scope, so it is destroyed first and hands English back before the
    // outer scope restores the original language. The labels below follow the language at the time
    // of the call.
    const LanguageScope turkish(QStringLiteral("tr"));
    EXPECT_EQ(AssemblyPlanItemDisplay::reservationTypeLabel(AssemblyReservationType::placeholder), QStringLiteral("ÖN REZERVASYON"));
    EXPECT_EQ(AssemblyPlanItemDisplay::reservationTypeLabel(AssemblyReservationType::dayBlock), QStringLiteral("KAPALI GÜN"));
}

} // namespace

// The texts of an order's card and screens: its status word, its work-order number, its date
// and the names of the people who acted on it.
#include "core/localization/label_translation.h"
#include "features/orders/utils/order_actor_display_name.h"
#include "features/orders/utils/order_detail_display.h"
#include "features/orders/utils/order_status_display.h"
#include "features/orders/utils/order_work_order_display.h"
#include "order_fixtures.h"

#include <gtest/gtest.h>

using namespace orderfixtures;

namespace {

class OrderListDisplayTest : public ::testing::Test {
protected:
    void SetUp() override { LabelTranslation::setCurrentLanguage(QStringLiteral("en")); }
    void TearDown() override { LabelTranslation::setCurrentLanguage(QStringLiteral("tr")); }
};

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
    Order cancelledOnHold = approvedWithStages({QStringLiteral("Cut"), QStringLiteral("Weld")}, 1);
    cancelledOnHold.status = OrderStatus::cancelled;
    cancelledOnHold.isOnHold = true;
    EXPECT_EQ(OrderStatusDisplay::label(cancelledOnHold), LabelTranslation::translate(QStringLiteral("order_status_cancelled")));

    Order held = approvedWithStages({QStringLiteral("Cut"), QStringLiteral("Weld")}, 1);
    held.isOnHold = true;
    EXPECT_EQ(OrderStatusDisplay::label(held), LabelTranslation::translate(QStringLiteral("order_status_on_hold")));

    EXPECT_EQ(OrderStatusDisplay::label(plainOrder()), LabelTranslation::translate(QStringLiteral("order_status_pending_approval")));
    EXPECT_EQ(OrderStatusDisplay::label(approvedWithStages({QStringLiteral("Cut"), QStringLiteral(" Weld ")}, 2)), QStringLiteral("Weld"));
    EXPECT_EQ(OrderStatusDisplay::label(approvedWithStages({QStringLiteral("Cut")}, 0)),
              LabelTranslation::translate(QStringLiteral("order_status_approved")));
    // A stage entered with a blank label says nothing: the order reads as approved.
    EXPECT_EQ(OrderStatusDisplay::label(approvedWithStages({QStringLiteral("  ")}, 1)),
              LabelTranslation::translate(QStringLiteral("order_status_approved")));
}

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
    EXPECT_EQ(OrderWorkOrderDisplay::listLeadingBadge(numbered), (OrderWorkOrderBadge{QStringLiteral("3001"), std::nullopt}));

    numbered.activeRevisionNumber = 2;
    EXPECT_EQ(OrderWorkOrderDisplay::localizedLabel(numbered), QStringLiteral("3001 (Rev. 2)"));
    EXPECT_EQ(OrderWorkOrderDisplay::listLabel(numbered), QStringLiteral("Work Order 3001 (Rev. 2)"));
    EXPECT_EQ(OrderWorkOrderDisplay::listLeadingBadge(numbered), (OrderWorkOrderBadge{QStringLiteral("3001"), QStringLiteral("Rev. 2")}));
    EXPECT_EQ(OrderWorkOrderDisplay::fileNameToken(numbered), QStringLiteral("3001"));
}

TEST_F(OrderListDisplayTest, DateIsMonthFirstOnlyInEnglish)
{
    const QDate date(2025, 3, 7);
    EXPECT_EQ(OrderDetailDisplay::formatDate(date, QStringLiteral("en")), QStringLiteral("03/07/2025"));
    EXPECT_EQ(OrderDetailDisplay::formatDate(date, QStringLiteral("tr")), QStringLiteral("07.03.2025"));
    EXPECT_EQ(OrderDetailDisplay::formatDate(date, QStringLiteral("de")), QStringLiteral("07.03.2025"));
}

TEST_F(OrderListDisplayTest, ActorNameIsDashForMissingUnknownOrBlank)
{
    const QList<auth::AppUser> users{auth::AppUser(QStringLiteral("u1"), QStringLiteral("  Ayşe Kaya "), QString()),
                                     auth::AppUser(QStringLiteral("u2"), QStringLiteral("   "), QString())};
    EXPECT_EQ(resolveOrderActorDisplayName(QStringLiteral("u1"), users), QStringLiteral("Ayşe Kaya"));
    EXPECT_EQ(resolveOrderActorDisplayName(QStringLiteral("u2"), users), QStringLiteral("-"));
    EXPECT_EQ(resolveOrderActorDisplayName(QStringLiteral("nobody"), users), QStringLiteral("-"));
    EXPECT_EQ(resolveOrderActorDisplayName(QString(), users), QStringLiteral("-"));
    EXPECT_EQ(resolveOrderActorDisplayName(std::nullopt, users), QStringLiteral("-"));

    Order order = plainOrder();
    order.createdByUserId = QStringLiteral("u1");
    EXPECT_EQ(resolveOrderCreatedByName(order, users), QStringLiteral("Ayşe Kaya"));
    EXPECT_EQ(resolveOrderCreatedByName(order, {}), QStringLiteral("-"));
}

} // namespace

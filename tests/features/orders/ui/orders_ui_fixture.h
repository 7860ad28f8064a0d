/*
 * Runs the orders tab against a controller that is filled by hand, so a test decides which orders,
 * users and states the page sees. A test usually sets the current user and any hooks, calls
 * showPage, hands orders to controller() and then collects the cards with waitForCards, which
 * needs the page to exist. The controller, the current user, the theme and the language are shared
 * by the whole process, so they are set back around each test. The order builders give fixed ids,
 * stages and times that tests compare against literally.
 */
#pragma once

#include "common/lists/animated_item_list_view.h"
#include "core/localization/label_translation.h"
#include "features/auth/utils/current_user.h"
#include "features/orders/list/orders_list_controller.h"
#include "features/orders/list/pages/orders_page.h"
#include "features/orders/list/widgets/order_vyrel_list_card.h"
#include "features/orders/list/widgets/orders_vyrel_list_body.h"
#include "tests/common/widget_test_support.h"
#include "tests/features/orders/order_fixtures.h"
#include "ui/theme/korvaline_vyrel_theme.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <gtest/gtest.h>

using namespace features;
using namespace features::orders;

// A fresh orders list controller per test, filled the way its watches would fill it, and the
// orders tab shown in a window with a navigator.
class OrdersUiFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        LabelTranslation::setCurrentLanguage(QStringLiteral("en"));
        OrdersListController::resetInstanceForTesting();
        OrdersListController::setHooks({});
    }
    // The window goes first, while the controller its page works with still exists. The language
    // ends as "tr" and not as the "en" of SetUp, so tests outside this fixture must not count on
    // English labels.
    void TearDown() override
    {
        window_.reset();
        OrdersListController::setHooks({});
        OrdersListController::resetInstanceForTesting();
        auth::CurrentUser::setForTesting(std::nullopt);
        VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(false));
        LabelTranslation::setCurrentLanguage(QStringLiteral("tr"));
    }

    // Looks the instance up on each call, because a reference kept across resetInstanceForTesting
    // could point to the old controller.
    static OrdersListController &controller() { return OrdersListController::instance(); }

    static auth::AppUser manager()
    {
        return auth::AppUser(QStringLiteral("u1"), QStringLiteral("Ada Yılmaz"), QStringLiteral("ada@example.org")).withIsManager(true);
    }

    static Order order(const QString &id, const QString &customer, qint64 micros = 0)
    {
        Order o = orderfixtures::plainOrder(id);
        o.customerTitle = customer;
        o.createdAt = orderfixtures::at(micros);
        // This is the id of manager(), so passing manager() in the user list is what turns the
        // creator line into "Ada Yılmaz".
        o.createdByUserId = QStringLiteral("u1");
        return o;
    }

    // Works on its own copy and returns it. `done` counts finished stages from the front and must
    // lie between 0 and stages.size().
    static Order approved(Order o, qint64 number, const QStringList &stages, int done)
    {
        o.status = OrderStatus::approved;
        o.workOrderNumber = number;
        o.productionStageSnapshot = stages;
        for (int i = 0; i < done; ++i)
            o.completedProductionStages.append(orderfixtures::entry(stages.at(i)));
        return o;
    }

    // One order of every badge kind, with revised, priority, assembly, official and stainless.
    static QList<Order> everyBadge()
    {
        // The list runs from time 60 down to 10, newest first, and tests rely on both the
        // positions and the ids.
        const QStringList stages{QStringLiteral("Kesim"), QStringLiteral("Kaynak"), QStringLiteral("Test"), QStringLiteral("Sevk")};
        Order pending = order(QStringLiteral("pending"), QStringLiteral("Demirtaş Yapı İnşaat Taahhüt Sanayi ve Ticaret Ltd. Şti."), 60);
        pending.priority = OrderPriority::urgent;
        pending.isOfficial = true;
        Order inProduction = approved(order(QStringLiteral("production"), QStringLiteral("Kaya Tarım"), 50), 3012, stages, 2);
        inProduction.priority = OrderPriority::high;
        inProduction.plannedAssemblyDate = orderfixtures::at(86400000000LL * 30);
        inProduction.isStainless = true;
        inProduction.material = QStringLiteral("Paslanmaz AISI 304");
        inProduction.activeRevisionNumber = 1;
        Order approvedOnly = approved(order(QStringLiteral("approved"), QStringLiteral("Yıldız Otel"), 40), 3011, stages, 0);
        approvedOnly.priority = OrderPriority::low;
        Order completed = approved(order(QStringLiteral("completed"), QStringLiteral("Özkan Gıda"), 30), 3010, stages, 4);
        completed.volume = 120;
        // One finished stage makes this order look in production as well, so it shows whether the
        // hold takes precedence.
        Order held = approved(order(QStringLiteral("held"), QStringLiteral("Aras Enerji"), 20), 3009, stages, 1);
        held.isOnHold = true;
        Order cancelled = order(QStringLiteral("cancelled"), QStringLiteral("Bora Tekstil"), 10);
        cancelled.status = OrderStatus::cancelled;
        cancelled.volume = 6.48;
        return {pending, inProduction, approvedOnly, completed, held, cancelled};
    }

    OrdersPage *showPage(QSize size = QSize(1000, 800))
    {
        page_ = new OrdersPage;
        window_ = std::make_unique<NavigatorWindow>(page_, size);
        return page_;
    }

    // The cards on the list once its sync has placed `count` rows.
    QList<OrderVyrelListCard *> waitForCards(int count) const
    {
        auto *list = static_cast<AnimatedItemListView *>(page_->body()->list());
        // EXPECT does not stop the test, so after a timeout the cards found so far are still
        // returned. The result can then hold fewer than `count` entries, and callers that use an
        // index depend on this having passed.
        EXPECT_TRUE(testsupport::waitUntil([&] { return list->rowCount() == count && list->visibleRowCount() == count; }));
        QList<OrderVyrelListCard *> cards;
        // The cast leaves a null entry for a row that holds some other widget, which keeps list
        // positions and row numbers equal.
        for (int i = 0; i < list->rowCount(); ++i)
            cards << qobject_cast<OrderVyrelListCard *>(list->rowContent(i));
        return cards;
    }

    // Set by showPage and not deleted by the fixture itself; it is of use only while window_ is
    // alive.
    OrdersPage *page_ = nullptr;
    std::unique_ptr<NavigatorWindow> window_;
};

/*
 * Sets up tests that follow a revision request from the order detail page through the configurator
 * to the stored rows. SetUp seeds a firm's offer and plugs the revision launcher into the detail
 * page and the navigation hooks, which are process-wide and so are put back in TearDown. A test
 * then builds an order with approvedUnit, opens it with openDetail, drives whichever route is on
 * top with the press helpers, and reads the outcome with revisionsOf. The helpers poll, because
 * pages and their data arrive asynchronously.
 */
#pragma once

#include "common/widgets/app_primary_button_expanded.h"
#include "core/localization/label_translation.h"
#include "core/startup/app_repository_registry.h"
#include "core/stores/app_settings.h"
#include "core/utils/detached_task.h"
#include "features/calculator/pages/tank_configurator_page.h"
#include "features/calculator/utils/configurator_navigation.h"
#include "features/calculator/widgets/tank_configurator_actions_panel.h"
#include "features/orders/detail/pages/order_detail_page.h"
#include "features/orders/detail/pages/order_detail_screens.h"
#include "features/orders/store/order_revision_repository.h"
#include "features/orders/revisions/order_revision_launcher.h"
#include "tests/common/widget_test_support.h"
#include "tests/features/orders/orders_backend_fixture.h"

#include <QAbstractButton>
#include <QCoroTask>
#include <QLabel>

#include <memory>

namespace orderstest {

using namespace features;
using namespace features::orders;
using testsupport::waitUntil;
using calculator::RevisionRequestContext;
using calculator::TankConfiguratorPage;

// The revision flow on the application's own back end: the order detail's request action, the
// configurator in revision mode, the siblings sheet and the stored requests.
class OrderRevisionLaunchTest : public OrdersBackendFixture {
protected:
    void SetUp() override
    {
        OrdersBackendFixture::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be checked here before the back end is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        LabelTranslation::setCurrentLanguage(QStringLiteral("en"));
        AppSettings::instance().setLocale(QStringLiteral("en"));
        producer = addStaff(firmA, QStringLiteral("producer@a.test"), {{"enterProductionStages", true}});
        offer_ = offer(QStringLiteral("of1"), 0x18CC251F400, 3, quoter);
        // Set before seeding, so that the stored offer also has three units.
        offer_.quantity = 3;
        seed(firmA, offer_);
        // Read before install(), so that TearDown can restore the hooks that were in place
        // earlier.
        saved_ = calculator::configuratorNavigationHooks();
        OrderRevisionLauncher::install();
        OrderDetailScreens screens;
        screens.launchRevisionRequest = &OrderRevisionLauncher::launchRevisionRequest;
        OrderDetailScreens::install(screens);
    }

    void TearDown() override
    {
        // GoogleTest calls TearDown even after SetUp returned early; window_ is then null and the
        // reset does nothing. Otherwise the pages go before the hooks they may call are replaced.
        window_.reset();
        OrderDetailScreens::install({});
        calculator::setConfiguratorNavigationHooks(saved_);
        OrdersBackendFixture::TearDown();
        LabelTranslation::setCurrentLanguage(QStringLiteral("tr"));
    }

    // Unit `unit` of the offer, approved with two of its four stages done.
    Order approvedUnit(const QString &id, qint64 unit, qint64 workOrder)
    {
        // Builds the value without seeding it, so a test that needs the order in the back end has
        // to store it. It relies on offer_ from SetUp.
        Order order = anOrder(id, quoter, {}, offer_.id, unit);
        order.sourceOfferNumber = offer_.offerNumber;
        order.status = OrderStatus::approved;
        order.workOrderNumber = workOrder;
        order.approvedByUserId = ownerA;
        order.approvedAt = at(10);
        order.aFull = 2;
        order.bFull = 2;
        order.hFull = 2;
        // Matches the sides above, 2 x 2 x 2 = 8; change them together.
        order.volume = 8;
        order.productionStageSnapshot = {QStringLiteral("Cutting"), QStringLiteral("Welding"), QStringLiteral("Painting"),
                                         QStringLiteral("Assembly")};
        order.completedProductionStages = {entry(QStringLiteral("Cutting"), producer)};
        return order;
    }

    // Starts the page detached so that this function can go on to poll for it, then waits until
    // its loads are done. Returns null after a non-fatal failure if the page does not appear,
    // since ASSERT macros cannot be used in a function that returns a value; callers should check
    // the result.
    OrderDetailPage *openDetail(const Order &order)
    {
        window_ = std::make_unique<NavigatorWindow>(new QLabel(QStringLiteral("orders tab")), QSize(1100, 1400));
        DetachedTask::start(OrderDetailPage::open(window_->navigator.get(), order));
        OrderDetailPage *page = nullptr;
        EXPECT_TRUE(waitUntil([&] { return (page = window_->find<OrderDetailPage>()) != nullptr; }));
        if (page)
            EXPECT_TRUE(waitUntil([&] { return page->pendingLoads() == 0; }));
        return page;
    }

    // Needs openDetail first, because window_ is null until then; onTop, pressOnTop and
    // configurator depend on it too.
    QWidget *topWidget() const { return window_->navigator->topRoute()->widget(); }
    // Searches the descendants of the top widget, not the widget itself. The default null name
    // matches any object name.
    template <class T = QAbstractButton>
    T *onTop(const QString &name = QString()) const
    {
        return topWidget() ? topWidget()->findChild<T *>(name) : nullptr;
    }
    // Clicks the shown, enabled button `name` of the top route once it is there.
    void pressOnTop(const QString &name)
    {
        QAbstractButton *button = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            // Cleared on each poll, so a button seen earlier but since hidden or deleted is not
            // clicked. If several match, the last one wins.
            button = nullptr;
            for (QAbstractButton *candidate : topWidget()->findChildren<QAbstractButton *>(name)) {
                if (candidate->isVisible() && candidate->isEnabled())
                    button = candidate;
            }
            return button != nullptr;
        })) << name.toStdString();
        button->click();
    }
    void pressSubmit(TankConfiguratorPage *page)
    {
        calculator::TankConfiguratorActionsPanel *panel = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            for (auto *candidate : page->findChildren<calculator::TankConfiguratorActionsPanel *>()) {
                // A page may hold more than one panel; the one taken is visible and has its
                // primary button enabled, so a click is not lost on a disabled button.
                if (candidate->isVisible() && candidate->primaryButton()->isEnabled())
                    panel = candidate;
            }
            return panel != nullptr;
        }));
        panel->primaryButton()->click();
    }
    TankConfiguratorPage *configurator() const
    {
        // findChildren-style lookups skip the root, so the top widget is tested first and its
        // descendants after that.
        if (auto *page = qobject_cast<TankConfiguratorPage *>(topWidget()))
            return page;
        return onTop<TankConfiguratorPage>();
    }

    // Blocks until the query finishes and reads from the repository, so it shows what was stored
    // and not what a page displays.
    QList<OrderRevision> revisionsOf(const QString &orderId)
    {
        return QCoro::waitFor(AppRepositoryRegistry::orderRevisionRepository().getRevisionsByOrderId(orderId));
    }

    Offer offer_;
    QString producer;
    calculator::ConfiguratorNavigationHooks saved_;
    std::unique_ptr<NavigatorWindow> window_;
};

} // namespace orderstest

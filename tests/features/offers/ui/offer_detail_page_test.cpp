#include "common/widgets/app_input_blocker.h"
#include "app/offer_order_links.h"
#include "core/localization/label_translation.h"
#include "core/utils/detached_task.h"
#include "features/offers/controllers/offers_list_controller.h"
#include "features/offers/pages/offer_detail/offer_detail_action_buttons.h"
#include "features/offers/pages/offer_detail/offer_detail_page.h"
#include "features/offers/pages/offer_detail/offer_detail_page_actions.h"
#include "features/offers/pages/offer_detail/offer_detail_summary_card.h"
#include "features/offers/repositories/firestore_discount_request_repository.h"
#include "features/offers/widgets/discount_request_history_section.h"
#include "features/offers/widgets/discount_request_pending_banner.h"
#include "features/offers/widgets/offer_detail_section_card.h"
#include "features/orders/domain/order_json.h"
#include "features/orders/store/order_repositories.h"
#include "tests/common/widget_test_support.h"
#include "tests/features/offers/ui/offer_detail_page_fixture.h"
#include "ui/navigation/app_page_route.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>

using namespace features;
using namespace features::offers;
using testsupport::waitUntil;
using accounts::succeed;

// The manager opens an offer with a pending request and an answered one: the banner sits between
// the summary and the customer card, the history closes the list, and the manager may answer but
// not edit. A notification naming the offer reloads the requests once; the same one again does not.
TEST_F(OfferDetailPageTest, SectionsInOrderAndTheNotificationReload)
{
    storeRequest(request(QStringLiteral("dr-old"), DiscountRequestStatus::rejected, 1));
    storeRequest(request(QStringLiteral("dr-new"), DiscountRequestStatus::pending, 30));
    signIn(QStringLiteral("owner@a.test"));

    OfferDetailPage *page = openPage();
    ASSERT_TRUE(page);
    ASSERT_TRUE(waitUntil([&] { return page->pendingBanner() && page->historySection() && page->metaCard(); }));
    EXPECT_EQ(sectionNames(page),
              (QStringList{QStringLiteral("offerDetailSummaryCard"), QStringLiteral("offerDetailPendingBanner"),
                           QStringLiteral("customer"), QStringLiteral("tank details"), QStringLiteral("pricing"),
                           QStringLiteral("terms"), QStringLiteral("quote details"), QStringLiteral("offerDetailHistory")}));
    EXPECT_EQ(page->pendingDiscountRequest()->id, QStringLiteral("dr-new"));
    EXPECT_EQ(page->discountRequestHistory().size(), 1);
    EXPECT_NE(page->pendingBanner()->fulfillButton(), nullptr);
    EXPECT_NE(page->pendingBanner()->rejectButton(), nullptr);
    EXPECT_EQ(page->pendingBanner()->cancelButton(), nullptr);
    EXPECT_FALSE(page->capabilities().canEditPricing);
    EXPECT_FALSE(page->capabilities().canOpenPdf);
    EXPECT_EQ(page->actionLayout().sheet, (QList<OfferDetailActionId>{OfferDetailActionId::recordAccess, OfferDetailActionId::deleteOffer}));

    // Answered elsewhere; the notification names this offer.
    DiscountRequest done = request(QStringLiteral("dr-new"), DiscountRequestStatus::completed, 30);
    done.completedAt = cloud::Timestamp::fromDateTime(QDateTime(QDate(2026, 1, 6), QTime(8, 0)));
    done.completedByUserId = ownerA;
    storeRequest(done);
    const int loadsBefore = page->discountLoadCount();
    DetachedTask::start(OffersListController::instance().syncDiscountRequestsFromNotification(offer_.id));
    ASSERT_TRUE(waitUntil([&] { return !page->pendingDiscountRequest() && page->discountRequestHistory().size() == 2; }));
    EXPECT_EQ(page->pendingBanner(), nullptr);
    EXPECT_EQ(page->discountLoadCount(), loadsBefore + 1);
    EXPECT_TRUE(page->capabilities().canEditPricing);

    bool synced = false;
    DetachedTask::start([](bool *out) -> QCoro::Task<void> {
        co_await OffersListController::instance().syncDiscountRequestsFromNotification(QStringLiteral("of1"));
        *out = true;
    }(&synced));
    ASSERT_TRUE(waitUntil([&] { return synced; }));
    EXPECT_EQ(page->discountLoadCount(), loadsBefore + 1);
}

// The cell already naming the offer when the page opens reloads once more right away.
TEST_F(OfferDetailPageTest, AnEarlierNotificationForTheOfferReloadsAtOpening)
{
    signIn(QStringLiteral("quoter@a.test"));
    bool synced = false;
    DetachedTask::start([](bool *out) -> QCoro::Task<void> {
        co_await OffersListController::instance().syncDiscountRequestsFromNotification(QStringLiteral("of1"));
        *out = true;
    }(&synced));
    ASSERT_TRUE(waitUntil([&] { return synced; }));
    OfferDetailPage *page = openPage();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->discountLoadCount(), 2);
    // The quoter's own offer, nothing pending: edit is the primary action, the request in the sheet.
    ASSERT_TRUE(waitUntil([&] { return page->metaCard() != nullptr; }));
    EXPECT_EQ(page->actionLayout().priority, QList<OfferDetailActionId>{OfferDetailActionId::editPricing});
    EXPECT_TRUE(page->actionLayout().sheet.contains(OfferDetailActionId::requestDiscount));
    EXPECT_NE(page->actionButtons(), nullptr);
}

// Any way in other than the list checks that the user may see the offer; a clerk without rights
// gets the message and no page.
TEST_F(OfferDetailPageTest, OtherEntriesRefuseAnOfferTheUserMayNotSee)
{
    signIn(QStringLiteral("staff@a.test"));
    window_ = std::make_unique<NavigatorWindow>(new QLabel(QStringLiteral("notification")));
    bool opened = true;
    bool done = false;
    DetachedTask::start([](QWidget *context, Offer o, bool *result, bool *finished) -> QCoro::Task<void> {
        *result = co_await OfferDetailPage::openChecked(context, std::move(o));
        *finished = true;
    }(window_->navigator.get(), offer_, &opened, &done));
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_FALSE(opened);
    EXPECT_EQ(window_->navigator->routes().size(), 1);
    EXPECT_EQ(currentToastText(), LabelTranslation::translate(QStringLiteral("offer_detail_not_available")));

    Offer shared = offer_;
    shared.visibleToUserIds = {staff};
    EXPECT_TRUE(OfferDetailPage::mayOpen(shared, controller().currentUser()));
}

// While an action runs the body takes no input and back navigation is held; both return after.
TEST_F(OfferDetailPageTest, BusyBlocksTheBodyAndHoldsBackNavigation)
{
    signIn(QStringLiteral("quoter@a.test"));
    OfferDetailPage *page = openPage();
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->inputBlocker()->isVisible());

    page->setEditingPricing(true);
    EXPECT_TRUE(page->inputBlocker()->isVisible());
    EXPECT_TRUE(page->property(AppPageRoute::kHoldsBackNavigationProperty).toBool());
    window_->navigator->handleBackRequest();
    QCoreApplication::processEvents();
    EXPECT_EQ(window_->navigator->routes().size(), 2);

    page->setEditingPricing(false);
    EXPECT_FALSE(page->inputBlocker()->isVisible());
    EXPECT_FALSE(page->property(AppPageRoute::kHoldsBackNavigationProperty).toBool());
}

namespace {

// Whether an order names the offer is asked of the store when a delete is confirmed, through the
// application's own wiring, never of the list the page loaded: an order made on another computer
// meanwhile keeps the offer, and once it is gone the offer goes with its page.
TEST_F(OfferDetailPageTest, DeletingAsksTheStoreWhetherAnOrderNamesTheOffer)
{
    features::orders::OrderRepositories::install();
    app::OfferOrderLinks::install();
    signIn(QStringLiteral("owner@a.test"));
    OfferDetailPage *page = openPage();
    ASSERT_TRUE(page);
    accounts::succeed(page->reloadLinkedOrders());
    ASSERT_TRUE(page->linkedOrders().isEmpty());

    // Another computer makes an order of the offer after the page loaded its orders.
    features::orders::Order made;
    made.id = QStringLiteral("made-meanwhile");
    made.sourceOfferId = offer_.id;
    made.sourceOfferNumber = offer_.offerNumber;
    made.createdByUserId = quoter;
    made.createdAt = cloud::Timestamp::fromMillisecondsSinceEpoch(0);
    const QString orderPath = QStringLiteral("companies/%1/modular_tank/root/orders/%2").arg(firmA, made.id);
    accounts::succeed(store->doc(orderPath).set(features::orders::OrderJson::toFirestore(made)));

    const auto confirmBoth = [&] {
        DetachedTask::start(OfferDetailPageActions::confirmDelete(*page));
        for (const char *title : {"offer_delete_title", "offer_delete_second_title"}) {
            QAbstractButton *confirm = nullptr;
            ASSERT_TRUE(waitUntil([&] {
                QWidget *top = window_->navigator->topRoute()->widget();
                auto *label = top ? top->findChild<QLabel *>(QStringLiteral("confirmTitle")) : nullptr;
                confirm = top ? top->findChild<QAbstractButton *>(QStringLiteral("confirmButton")) : nullptr;
                return label && label->text() == LabelTranslation::translate(QString::fromLatin1(title)) && confirm;
            })) << title;
            confirm->click();
        }
    };
    const auto stored = [&]() -> bool { return accounts::valueOf(store->doc(offerPath(firmA, offer_.id)).get()).exists(); };
    confirmBoth();
    ASSERT_TRUE(waitUntil([&] { return !page->isDeleting(); }));
    EXPECT_EQ(currentToastText(), LabelTranslation::translate(QStringLiteral("offer_delete_blocked_by_order")));
    EXPECT_TRUE(stored());
    EXPECT_EQ(window_->navigator->routes().size(), 2);

    accounts::succeed(store->doc(orderPath).deleteDocument());
    QPointer<OfferDetailPage> open = page;
    confirmBoth();
    ASSERT_TRUE(waitUntil([&] { return !stored() && open.isNull(); }));
}

} // namespace

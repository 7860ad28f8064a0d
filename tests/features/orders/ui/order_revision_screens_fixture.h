/*
 * Sets up the embedded back end with an approved order, its base offer and a revision offer, and
 * gives the revision tests helpers to open a screen, press its buttons and read back what was
 * stored. The open helpers show the screen from a detached coroutine, so the test can go on
 * clicking while the screen is up; what the screen closes with arrives later in a shared result.
 * The builders produce revisions that fit the seeded order and offers.
 */
#pragma once

#include "core/localization/label_translation.h"
#include "core/startup/app_repository_registry.h"
#include "core/stores/app_settings.h"
#include "core/utils/detached_task.h"
#include "features/orders/detail/pages/order_detail_screens.h"
#include "features/orders/revisions/pages/order_revision_detail_page.h"
#include "features/orders/revisions/pages/order_revision_sales_setup_page.h"
#include "features/orders/store/order_revision_repository.h"
#include "features/orders/detail/widgets/order_detail_section_card.h"
#include "tests/common/widget_test_support.h"
#include "tests/features/orders/orders_backend_fixture.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPlainTextEdit>

#include <memory>

using namespace features;
using namespace features::orders;
using testsupport::waitUntil;
using accounts::succeed;
using accounts::valueOf;
using namespace orderfixtures;


// The revision screens on the embedded back end: an approved order of the clerk's offer, its
// revision offer and a revision waiting for the customer.
class OrderRevisionScreensTest : public orderstest::OrdersBackendFixture {
protected:
    void SetUp() override
    {
        OrdersBackendFixture::SetUp();
        // GTEST_SKIP or a fatal assertion in the base SetUp leaves just that function, so this one
        // has to check before it goes on to use the store.
        if (IsSkipped() || HasFatalFailure())
            return;
        LabelTranslation::setCurrentLanguage(QStringLiteral("en"));
        AppSettings::instance().setLocale(QStringLiteral("en"));
        fitter = addStaff(firmA, QStringLiteral("fitter@a.test"), {{"enterAssemblyAndDelivery", true}});
        base = offer(QStringLiteral("base"), 0x18CC251F400, 3, quoter);
        seed(firmA, base);
        revisionOffer = offer(QStringLiteral("base-R1"), 0x18CC251F401, 4, quoter);
        revisionOffer.offerNumber = base.offerNumber + QStringLiteral("-R1");
        revisionOffer.isRevision = true;
        revisionOffer.revisionNumber = 1;
        // As the first revision in the chain, the offer has the base offer as both parent and
        // root; its number is the base number with -R1 added.
        revisionOffer.parentOfferId = base.id;
        revisionOffer.rootOfferId = base.id;
        revisionOffer.linkedOrderId = QStringLiteral("o1");
        revisionOffer.aFull = 3;
        revisionOffer.volume = 14;
        revisionOffer.priceInclVat = 1500;
        seed(firmA, revisionOffer);
        order = anOrder(QStringLiteral("o1"), quoter, {fitter}, base.id);
        order.status = OrderStatus::approved;
        order.workOrderNumber = 3000;
        order.approvedByUserId = ownerA;
        order.approvedAt = at(10);
        seedOrder(order);
    }

    void TearDown() override
    {
        // The window goes first, so that no page outlives the screens it opens or the back end it
        // reads from.
        window_.reset();
        OrderDetailScreens::install({});
        OrdersBackendFixture::TearDown();
        LabelTranslation::setCurrentLanguage(QStringLiteral("tr"));
    }

    static QString tr(const char *key) { return LabelTranslation::translate(QString::fromLatin1(key)); }
    QString revisionPath(const QString &id) const { return rootPath(firmA) + QStringLiteral("/order_revisions/") + id; }

    // Revision 1 of the order asking for a 3 × 2 × 2 tank; with its offer once priced.
    OrderRevision aRevision(OrderRevisionStatus status)
    {
        // Builds the revision without storing it. The times run from 10 for the order's approval
        // over 20 for the request to 30 for the offer, so the history stays in sequence.
        OrderRevision r;
        r.id = QStringLiteral("r1");
        r.orderId = order.id;
        r.revisionNumber = 1;
        r.status = status;
        r.requestedAt = at(20);
        r.requestedByUserId = fitter;
        r.requestedConfiguration = OrderRevisionRequestedConfiguration::fromOrder(order);
        r.requestedConfiguration.aFull = 3;
        // A request still waiting for its offer has no offer fields and no operational cost, so
        // the screen shows no cost section for it; the other statuses carry a cost of 250 borne by
        // the customer.
        if (status != OrderRevisionStatus::pendingOffer) {
            r.revisionOfferId = revisionOffer.id;
            r.revisionOfferNumber = revisionOffer.offerNumber;
            r.operationalCostBearer = OrderRevisionOperationalCostBearer::customer;
            r.operationalCostInclVat = 250;
            r.offerCreatedAt = at(30);
            r.offerCreatedByUserId = quoter;
        }
        return r;
    }
    // Revisions `numbers` of the order and of two more orders of the same offer, requested together.
    QList<OrderRevision> seedGroup(const QList<qint64> &numbers)
    {
        // The numbers passed in need an entry for each of these three orders, as at(i) must stay
        // in range. With {2, 3, 3}, r1 for o1 gets number 2, and r2 and r3 get 3.
        const QStringList group{order.id, QStringLiteral("o2"), QStringLiteral("o3")};
        QList<OrderRevision> members;
        for (qsizetype i = 0; i < group.size(); ++i) {
            // The first member is the order SetUp has stored already; o2 and o3 are copies of it,
            // as units 2 and 3 of the same offer.
            if (i > 0) {
                Order sibling = order;
                sibling.id = group.at(i);
                sibling.sourceOfferUnitIndex = i + 1;
                seedOrder(sibling);
            }
            OrderRevision r = aRevision(OrderRevisionStatus::pendingOffer);
            r.id = QStringLiteral("r%1").arg(i + 1);
            r.orderId = group.at(i);
            r.revisionNumber = numbers.at(i);
            r.revisionGroupId = QStringLiteral("group-1");
            r.groupedOrderIds = group;
            seedRevision(r);
            members << r;
        }
        return members;
    }
    void seedRevision(const OrderRevision &r) { succeed(store->doc(revisionPath(r.id)).set(r.toFirestore())); }
    OrderRevision storedRevision(const QString &id)
    {
        return OrderRevision::fromDocument(valueOf(store->doc(revisionPath(id)).get()));
    }
    Order storedOrder(const QString &id) { return OrderJson::fromDocument(valueOf(store->doc(orderPath(id)).get())); }

    // Opens the revision detail over a stand-in for the order detail; `closedWith` receives what
    // it closes with.
    OrderRevisionDetailPage *openDetail(const OrderRevision &r,
                                        OrderRevisionDetailPage::CreateRevisionOffer createOffer = {})
    {
        window_ = std::make_unique<NavigatorWindow>(new QLabel(QStringLiteral("order detail")), QSize(480, 1400));
        // Fresh objects for every call keep a late result of an earlier screen out of this one.
        // The outer optional stays empty while the screen is open; an invalid QVariant inside it
        // means that the screen closed without a result.
        closedWith_ = std::make_shared<std::optional<QVariant>>();
        updates_ = std::make_shared<QList<Order>>();
        auto closed = closedWith_;
        auto updates = updates_;
        // The lambda captures nothing and takes its data by value, because the lambda object is
        // gone after this statement while the coroutine still runs; parameters are kept in the
        // coroutine frame.
        DetachedTask::start([](QWidget *context, Order o, OrderRevision rev, OrderRevisionDetailPage::CreateRevisionOffer create,
                               std::shared_ptr<std::optional<QVariant>> out,
                               std::shared_ptr<QList<Order>> seen) -> QCoro::Task<void> {
            QCoro::Task<QVariant> showing = OrderRevisionDetailPage::open(
                context, std::move(o), std::move(rev), [seen](const Order &changed) { seen->append(changed); },
                std::move(create));
            const QVariant result = co_await std::move(showing);
            *out = result;
        }(window_->navigator.get(), order, r, std::move(createOffer), closed, updates));
        OrderRevisionDetailPage *page = nullptr;
        // EXPECT is used since a fatal assertion cannot leave a function that returns a value. The
        // result is null when the page does not appear, so callers have to test it.
        EXPECT_TRUE(waitUntil([&] { return (page = window_->find<OrderRevisionDetailPage>()) != nullptr; }));
        return page;
    }

    // Opens the sales set-up the same way; `chosen_` receives what it closes with.
    OrderRevisionSalesSetupPage *openSalesSetup(const Offer &parent, const OrderRevision &r)
    {
        window_ = std::make_unique<NavigatorWindow>(new QLabel(QStringLiteral("order detail")), QSize(480, 1400));
        // The outer optional tells whether the set-up has closed, the inner one whether it closed
        // with a choice.
        chosen_ = std::make_shared<std::optional<std::optional<orders::RevisionOfferContext>>>();
        DetachedTask::start([](QWidget *context, Order o, Offer p, OrderRevision rev,
                               std::shared_ptr<std::optional<std::optional<orders::RevisionOfferContext>>> out) -> QCoro::Task<void> {
            QCoro::Task<std::optional<orders::RevisionOfferContext>> showing =
                OrderRevisionSalesSetupPage::open(context, std::move(o), std::move(p), std::move(rev));
            std::optional<orders::RevisionOfferContext> result = co_await std::move(showing);
            *out = std::move(result);
        }(window_->navigator.get(), order, parent, r, chosen_));
        OrderRevisionSalesSetupPage *page = nullptr;
        EXPECT_TRUE(waitUntil([&] { return (page = window_->find<OrderRevisionSalesSetupPage>()) != nullptr; }));
        return page;
    }

    QWidget *topWidget() const { return window_->navigator->topRoute()->widget(); }
    template <class T = QAbstractButton>
    T *onTop(const QString &name) const
    {
        return topWidget() ? topWidget()->findChild<T *>(name) : nullptr;
    }
    static QAbstractButton *visibleButton(QWidget *root, const QString &name)
    {
        // Several buttons may share a name; the first one that is visible and enabled counts, and
        // null means that none can be pressed now.
        for (QAbstractButton *button : root->findChildren<QAbstractButton *>(name)) {
            if (button->isVisible() && button->isEnabled())
                return button;
        }
        return nullptr;
    }
    void press(QWidget *root, const QString &name)
    {
        QAbstractButton *button = nullptr;
        // A fatal failure here ends press and not the calling test, which goes on to its next
        // line.
        ASSERT_TRUE(waitUntil([&] { return (button = visibleButton(root, name)) != nullptr; })) << name.toStdString();
        button->click();
    }
    void pressOnTop(const QString &name)
    {
        QAbstractButton *button = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (button = onTop(name)) != nullptr && button->isVisible(); }))
            << name.toStdString();
        button->click();
    }
    void typeOnTop(const QString &fieldName, const QString &text)
    {
        QWidget *field = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (field = onTop<QWidget>(fieldName)) != nullptr; })) << fieldName.toStdString();
        // The name belongs to the widget around the editor. Key events are sent to the inner
        // editor, so the text arrives as typing and is added to what is there already.
        auto *editor = field->findChild<QPlainTextEdit *>();
        ASSERT_TRUE(editor);
        editor->setFocus();
        QTest::keyClicks(editor, text);
    }
    static QStringList shownCards(QWidget *page)
    {
        QStringList keys;
        for (auto *card : page->findChildren<OrderDetailSectionCard *>()) {
            // isVisibleTo answers for the card relative to the page, whether or not the page
            // itself is on the screen. Cards without rows are left out.
            if (card->isVisibleTo(page) && !card->rows().isEmpty())
                keys << card->titleKey();
        }
        return keys;
    }

    QString fitter;
    Offer base, revisionOffer;
    Order order;
    std::unique_ptr<NavigatorWindow> window_;
    std::shared_ptr<std::optional<QVariant>> closedWith_;
    std::shared_ptr<QList<Order>> updates_;
    std::shared_ptr<std::optional<std::optional<orders::RevisionOfferContext>>> chosen_;
};


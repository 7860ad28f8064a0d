/*
 * Gives tests of the create-order page a seeded offer, an opened page and a way to read back the
 * stored orders. The back end comes from the Base template parameter, so the same helpers serve
 * different back ends. A test seeds an offer, signs a user in, opens the page and submits; the
 * opening coroutine then records in two members that the page has closed and with which order.
 */
#pragma once

#include "cloud/documents/query_snapshot.h"
#include "common/inputs/app_labeled_text_field.h"
#include "common/inputs/app_text_area.h"
#include "common/inputs/contact_phone_field.h"
#include "common/widgets/app_loading_primary_button.h"
#include "core/localization/label_translation.h"
#include "core/stores/app_settings.h"
#include "core/utils/detached_task.h"
#include "features/orders/backend/order_creation_functions.h"
#include "features/orders/creation/create_order_controller.h"
#include "features/orders/creation/pages/create_order_page.h"
#include "features/orders/creation/pages/create_order_page_body.h"
#include "tests/common/widget_test_support.h"
#include "tests/features/orders/orders_backend_fixture.h"

#include <QLabel>

#include <memory>

namespace orderstest {

// The create-order screen of the order clerk against the back end, above a stand-in offer
// screen, with the back end's creation function registered as the application has it.
template <class Base>
class CreateOrderPageFixture : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        // A skip or fatal failure in the base returns only from the base's own SetUp, so it has to
        // be checked here before core is used.
        if (this->IsSkipped() || this->HasFatalFailure())
            return;
        LabelTranslation::setCurrentLanguage(QStringLiteral("en"));
        AppSettings::instance().setLocale(QStringLiteral("en"));
        OrderCreationFunctions::registerIn(*this->core->functionRegistry());
    }

    void TearDown() override
    {
        // The page goes before the base takes down the back end beneath it. The controller is a
        // shared instance, so a submitting flag left on by one test would block the page of the
        // next.
        window_.reset();
        CreateOrderController::instance().setSubmitting(false);
        Base::TearDown();
        LabelTranslation::setCurrentLanguage(QStringLiteral("tr"));
    }

    Offer seededOffer(qint64 quantity, bool withPhone, const QStringList &grants = {})
    {
        // The members are reached through this-> because Base is a template parameter and its
        // names are not found otherwise. The hexadecimal number is what the page title shows as
        // 19A2B.
        Offer made = this->offer(QStringLiteral("of1"), 0x19A2B, 3, this->orderClerk, grants);
        made.quantity = quantity;
        made.contactName = QStringLiteral("Ayla Demir");
        made.contactPhone = withPhone ? QStringLiteral("+905321234567") : QString();
        // The spaces around the text let a test see that the page trims it.
        made.specialNotes = QStringLiteral("  Deliver before noon  ");
        this->seed(this->firmA, made);
        return made;
    }

    // Pushed above a stand-in page; waits until the existing orders are in.
    CreateOrderPage *openPage(const Offer &offer)
    {
        window_ = std::make_unique<NavigatorWindow>(new QLabel(QStringLiteral("offer detail")), QSize(480, 1400));
        closed_.reset();
        closedWith_.reset();
        // The lambda captures nothing: it is a local that ends with this method while its
        // coroutine is still waiting, so all it needs is passed as parameters, which the coroutine
        // keeps. The order is written before the closed flag, so closed() being true means that
        // closedWith_ is final.
        auto open = [](QWidget *context, Offer offer, std::optional<bool> *closed, std::optional<Order> *with) -> QCoro::Task<void> {
            QCoro::Task<std::optional<Order>> opening = CreateOrderPage::open(context, std::move(offer));
            *with = co_await std::move(opening);
            *closed = true;
        };
        DetachedTask::start(open(window_->navigator.get(), offer, &closed_, &closedWith_));
        CreateOrderPage *page = nullptr;
        // The predicate also stores the page it finds. EXPECT is used because ASSERT cannot return
        // from a method with a result; callers have to check for null.
        EXPECT_TRUE(testsupport::waitUntil([&] { return (page = window_->find<CreateOrderPage>()) != nullptr; }));
        if (page) {
            EXPECT_TRUE(testsupport::waitUntil([&] { return !page->isLoadingExisting(); }));
        }
        return page;
    }

    bool closed() const { return closed_.value_or(false); }

    // Asks the store and not the page, so orders seeded by the test are counted too. No sort order
    // is requested.
    QList<Order> storedOrdersOf(const QString &offerId)
    {
        const cloud::QuerySnapshot found =
            accounts::valueOf(this->store->collection(this->rootPath(this->firmA) + QStringLiteral("/orders"))
                                  .whereEqualTo(QStringLiteral("sourceOfferId"), cloud::Value(offerId))
                                  .get());
        QList<Order> orders;
        for (const cloud::DocumentSnapshot &doc : found.docs())
            orders << OrderJson::fromDocument(doc);
        return orders;
    }

    static QString unitsHint(CreateOrderPage *page)
    {
        QLabel *hint = page->body()->optionsSection()->unitsHintLabel();
        // isVisibleTo leaves aside whether the window itself is shown. A hidden hint gives an
        // empty string, so one comparison covers both the text and its absence.
        return hint->isVisibleTo(page) ? hint->text() : QString();
    }

    std::unique_ptr<NavigatorWindow> window_;
    std::optional<bool> closed_;
    // Stays empty when the page is left without making an order.
    std::optional<Order> closedWith_;
};

} // namespace orderstest

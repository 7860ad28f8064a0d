/*
 * Shows an order detail page in a navigator window and lets a test work it by object name, then
 * compare the page with what the store holds. A test seeds an order, signs a user in, calls
 * openPage, and presses buttons on the page or on the route above it. The helpers that look at the
 * top route need window_, so it must be filled first. Pressing and typing poll for their widget,
 * because pages and sheets appear only as the event loop turns.
 */
#pragma once

#include "core/localization/label_translation.h"
#include "core/stores/app_settings.h"
#include "core/startup/app_repository_registry.h"
#include "core/utils/detached_task.h"
#include "features/offers/repositories/offer_repository.h"
#include "features/orders/detail/order_detail_controller.h"
#include "features/orders/detail/pages/order_detail_page.h"
#include "features/orders/detail/pages/order_detail_screens.h"
#include "features/orders/detail/widgets/order_detail_action_buttons.h"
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

// The order detail screen on a real korvaline-server: firm A's founder (root and manager), its
// approver, production and assembly staff, and an offer of the quoting clerk with its order.
class OrderDetailPageTest : public orderstest::OrdersServerFixture {
protected:
    void SetUp() override
    {
        OrdersServerFixture::SetUp();
        // A skip or fatal failure in the base only ends the base's own SetUp, so it has to be
        // checked here before anyone is added to the firm.
        if (IsSkipped() || HasFatalFailure())
            return;
        LabelTranslation::setCurrentLanguage(QStringLiteral("en"));
        AppSettings::instance().setLocale(QStringLiteral("en"));
        producer = addStaff(firmA, QStringLiteral("producer@a.test"), {{"enterProductionStages", true}});
        fitter = addStaff(firmA, QStringLiteral("fitter@a.test"), {{"enterAssemblyAndDelivery", true}});
        financeOnly = addStaff(firmA, QStringLiteral("finance@a.test"), {{"viewFinancialRecords", true}});
        offer_ = offer(QStringLiteral("of1"), 0x18CC251F400, 3, quoter);
        seed(firmA, offer_);
        // Starts each test with no screens wired; a derived fixture installs its own after this
        // SetUp.
        OrderDetailScreens::install({});
    }

    void TearDown() override
    {
        // The window goes first, so that no page is still open when the server fixture beneath it
        // is torn down.
        window_.reset();
        OrderDetailScreens::install({});
        OrdersServerFixture::TearDown();
        LabelTranslation::setCurrentLanguage(QStringLiteral("tr"));
    }

    static QString tr(const char *key) { return LabelTranslation::translate(QString::fromLatin1(key)); }

    // A pending order of unit 1 of the clerk's offer.
    Order pendingOrder(const QString &id = QStringLiteral("o1"))
    {
        Order order = anOrder(id, quoter, {}, offer_.id);
        order.sourceOfferNumber = offer_.offerNumber;
        return order;
    }

    // Approved with work order 3000 and `done` of the four stages behind it.
    Order approvedOrder(qsizetype done, const QString &doneBy = QString())
    {
        // `done` must lie between 0 and 4, as at() accepts no index past the last stage. With 2,
        // Cutting and Welding are completed and Painting is the next one.
        Order order = pendingOrder();
        order.status = OrderStatus::approved;
        order.workOrderNumber = 3000;
        order.approvedByUserId = ownerA;
        order.approvedAt = at(10);
        order.productionStageSnapshot = {QStringLiteral("Cutting"), QStringLiteral("Welding"), QStringLiteral("Painting"),
                                         QStringLiteral("Assembly")};
        for (qsizetype i = 0; i < done; ++i) {
            // With no `doneBy` the producer is the author of every entry, even of Assembly when
            // `done` is 4.
            OrderProductionStageEntry e = entry(order.productionStageSnapshot.at(i), doneBy.isEmpty() ? producer : doneBy);
            e.enteredByUserName = QStringLiteral("Staff");
            order.completedProductionStages << e;
        }
        return order;
    }

    void signIn(const QString &email) { signInUser(email); }

    OrderDetailPage *openPage(const Order &order, QSize windowSize = QSize(480, 1600))
    {
        // The label is the bottom route and the page the second. A window left from an earlier
        // call is destroyed here, along with its page.
        window_ = std::make_unique<NavigatorWindow>(new QLabel(QStringLiteral("orders tab")), windowSize);
        DetachedTask::start(OrderDetailPage::open(window_->navigator.get(), order));
        OrderDetailPage *page = nullptr;
        // EXPECT is used because ASSERT cannot return from a function with a result; on a timeout
        // the caller gets null and must check it.
        EXPECT_TRUE(waitUntil([&] { return (page = window_->find<OrderDetailPage>()) != nullptr; }));
        if (page) {
            // Lets a test read the financial record straight away, without mistaking one still
            // loading for one withheld.
            EXPECT_TRUE(waitUntil([&] { return page->pendingLoads() == 0; }));
        }
        return page;
    }

    // 1 is the bottom widget alone, 2 the page on it, 3 a sheet or question over the page; waiting
    // for 2 therefore waits for a sheet to close.
    int routeCount() const { return int(window_->navigator->routes().size()); }
    QWidget *topWidget() const { return window_->navigator->topRoute()->widget(); }
    template <class T = QAbstractButton>
    T *onTop(const QString &name) const
    {
        // Searches the top route only, and finds hidden or disabled widgets too.
        return topWidget() ? topWidget()->findChild<T *>(name) : nullptr;
    }
    QString confirmationTitle() const
    {
        auto *title = onTop<QLabel>(QStringLiteral("confirmTitle"));
        return title ? title->text() : QString();
    }
    // The shown one: a rebuilt section's old widgets linger hidden until the next turn.
    static QAbstractButton *visibleButton(QWidget *root, const QString &name)
    {
        for (QAbstractButton *button : root->findChildren<QAbstractButton *>(name)) {
            if (button->isVisible() && button->isEnabled())
                return button;
        }
        return nullptr;
    }
    // Presses a button of the page once it is there.
    void press(OrderDetailPage *page, const QString &name)
    {
        QAbstractButton *button = nullptr;
        // Looks the button up anew on each try, since a rebuild may replace it. A failure here
        // leaves only this helper, not the calling test.
        ASSERT_TRUE(waitUntil([&] { return (button = visibleButton(page, name)) != nullptr; })) << name.toStdString();
        button->click();
    }
    // Opens the more-actions sheet and presses one of its actions.
    void pressMoreAction(OrderDetailPage *page, const QString &action)
    {
        press(page, QStringLiteral("moreActionsButton"));
        QAbstractButton *button = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (button = onTop(QStringLiteral("moreAction_") + action)) != nullptr; }))
            << action.toStdString();
        button->click();
    }
    void pressOnTop(const QString &name)
    {
        QAbstractButton *button = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (button = onTop(name)) != nullptr; })) << name.toStdString();
        button->click();
    }
    void typeOnTop(const QString &fieldName, const QString &text)
    {
        QWidget *field = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (field = onTop<QWidget>(fieldName)) != nullptr; })) << fieldName.toStdString();
        // The name belongs to the field around the editor, so the editor is searched for among its
        // children.
        auto *editor = field->findChild<QPlainTextEdit *>();
        ASSERT_TRUE(editor);
        editor->setFocus();
        // Keys add to the text already there: three blanks and then "Wrong size " leave both in
        // the editor.
        QTest::keyClicks(editor, text);
    }
    QLabel *validationOnTop(const QString &name) const { return onTop<QLabel>(name); }

    std::optional<Order> storedOrder(const QString &id)
    {
        const cloud::DocumentSnapshot doc = valueOf(store->doc(orderPath(id)).get());
        // An absent document gives nullopt, which is how a test sees that an order was deleted.
        if (!doc.exists())
            return std::nullopt;
        return OrderJson::fromDocument(doc);
    }

    static QString rowValue(const QList<OrderDetailInfoRow> &rows, const char *labelKey)
    {
        for (const OrderDetailInfoRow &row : rows) {
            // Rows are matched by translated label and the first match wins; a missing row and an
            // empty value both give an empty string.
            if (row.label == tr(labelKey))
                return row.value;
        }
        return QString();
    }

    Offer offer_;
    QString producer, fitter, financeOnly;
    // Owns the open pages: a pointer from openPage is dead once this is reset or replaced.
    std::unique_ptr<NavigatorWindow> window_;
};

/*
 * Photographs the accounting page and the work order page of one order, each in the light and the
 * dark theme. The order and its financial record are stored first, and the document views are
 * installed before a page opens. A shared lambda then builds a window, starts the page's opening
 * task, waits until the page has content and saves the picture. The theme and the installed views
 * are process-wide, so both are set back at the end.
 */
#include "features/orders/documents/pages/order_accounting_detail_page.h"
#include "features/orders/documents/pages/order_work_order_detail_page.h"
#include "tests/features/orders/ui/order_detail_page_fixture.h"
#include "tests/features/orders/ui/order_document_views_support.h"
#include "ui/navigation/app_navigator.h"
#include "ui/theme/app_font_loader.h"
#include "ui/theme/korvaline_vyrel_theme.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QDir>

namespace {

// Waits for the page's opening task and drops its bool. The order and the record are taken by
// value because the coroutine may still be suspended after its caller has moved on; context is
// only a pointer, so that widget has to stay alive.
QCoro::Task<void> openAccounting(QWidget *context, Order order, FinancialRecord record)
{
    QCoro::Task<bool> opening = OrderAccountingDetailPage::open(context, std::move(order), std::move(record));
    co_await std::move(opening);
}

// The accounting screen of an order priced in euros and the work order of a tank with half
// modules, as the manager sees them, for the README's screenshots.
TEST_F(OrderDetailPageTest, CaptureDocuments)
{
    const QString dir = qEnvironmentVariable("KORVALINE_SCREENSHOT_DIR");
    ASSERT_FALSE(dir.isEmpty());
    AppFontLoader::ensureLoaded();
    installOrderDocumentViews();
    succeed(store->doc(QStringLiteral("companies/%1/users/%2").arg(firmA, ownerA))
                .update({{QStringLiteral("name"), QStringLiteral("Selin Aydın")}}));
    Order order = approvedOrder(0);
    order.customerTitle = QStringLiteral("Kaya Tarım Ürünleri A.Ş.");
    order.city = QStringLiteral("Konya");
    order.contactName = QStringLiteral("Ayşe Kaya");
    order.contactPhone = QStringLiteral("+905321234567");
    order.createdByUserId = ownerA;
    order.aFull = 3;
    order.aHalf = 1;
    order.bFull = 2;
    order.hFull = 2;
    order.hHalf = 1;
    seedOrder(order);
    // Made after the last change to the order, so the record is built from the same values that
    // were stored.
    FinancialRecord record = aRecord(order, offer_.id);
    record.customerTitle = order.customerTitle;
    record.currency = QStringLiteral("EUR");
    record.exchangeRate = 38.4;
    record.priceExclVat = 14250;
    // The two prices agree at 20 percent tax: 14250 × 1.2 = 17100.
    record.priceInclVat = 17100;
    seedRecord(record);

    // The auto parameters let each page bring its own lambdas: one that starts the opening and one
    // that tells when the top widget can be photographed. A failed ASSERT in here leaves only the
    // lambda, not the test.
    const auto shoot = [&](const char *name, bool dark, int height, auto open, auto ready) {
        window_ = std::make_unique<NavigatorWindow>(new QLabel(QStringLiteral("orders tab")), QSize(520, height));
        // The task runs on its own and nothing here awaits it, so the wait below is what shows
        // that the page is up.
        DetachedTask::start(open(window_->navigator.get()));
        ASSERT_TRUE(waitUntil([&] { return ready(window_->navigator->topRoute()->widget()); }));
        // The route's entrance settles before the picture is taken.
        waitUntil([] { return false; }, 700);
        window_->navigator->grab().save(QDir(dir).filePath(
            QStringLiteral("%1-%2.png").arg(QString::fromLatin1(name), dark ? QStringLiteral("dark") : QStringLiteral("light"))));
        window_.reset();
    };
    signIn(QStringLiteral("owner@a.test"));
    for (bool dark : {false, true}) {
        VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(dark));
        shoot("order-accounting", dark, 1500,
              [&](QWidget *context) { return openAccounting(context, order, record); },
              [](QWidget *top) {
                  // The cast gives null while some other widget is on top, so the wait goes on
                  // until this page is there and has its content.
                  auto *page = dynamic_cast<OrderAccountingDetailPage *>(top);
                  return page && page->content();
              });
        shoot("order-work-order", dark, 1900,
              [&](QWidget *context) { return OrderWorkOrderDetailPage::open(context, order); },
              [](QWidget *top) {
                  auto *page = dynamic_cast<OrderWorkOrderDetailPage *>(top);
                  return page && page->content();
              });
    }
    VyrelThemeScope::instance().setTheme(KorvalineVyrelTheme::resolve(false));
    // Replaces the views installed above with an empty set, so they do not reach later tests.
    OrderDocumentViews::install({});
}

} // namespace

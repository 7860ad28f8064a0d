/*
 * Shows a header with a title and optional subtitle over an empty body, and can push itself as a
 * route and wait for that route to finish.
 */
#include "features/orders/list/pages/orders_placeholder_page.h"

#include "ui/navigation/app_navigator.h"
#include "ui/navigation/app_page_route.h"
#include "ui/scaffold/app_nested_page_header.h"
#include "ui/scaffold/app_page_scaffold.h"

#include <QCoroFuture>
#include <QFuture>
#include <QVBoxLayout>

namespace features::orders {

OrdersPlaceholderPage::OrdersPlaceholderPage(const QString &title, std::optional<QString> subtitle, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ordersPlaceholderPage"));
    auto *header = new AppNestedPageHeader(title, subtitle);
    header->setObjectName(QStringLiteral("ordersPlaceholderHeader"));
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("ordersPlaceholderBody"));
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(new AppPageScaffold(body, header));
}

QCoro::Task<void> OrdersPlaceholderPage::open(QWidget *context, QString title, std::optional<QString> subtitle)
{
    AppNavigator *navigator = context ? AppNavigator::of(context) : nullptr;
    // A null context, or one for which no navigator is found, completes at once and opens nothing.
    if (!navigator)
        co_return;
    // The builder holds its own copies of the texts, so it doesn't depend on this coroutine's
    // frame whenever the route calls it.
    QFuture<QVariant> closed = navigator->push(new AppPageRoute([title, subtitle]() -> QWidget * {
        return new OrdersPlaceholderPage(title, subtitle);
    }));
    // Only the closing matters here; the route's result is dropped.
    co_await closed;
}

} // namespace features::orders

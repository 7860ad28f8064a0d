/*
 * Shows an exported PDF in a viewer route and completes when that route closes, which lets a
 * caller that awaits it stay busy while the viewer is open.
 */
#include "features/orders/documents/pages/order_pdf_export_opener.h"
#include "features/features_namespace.h"

#include "features/orders/documents/pages/order_workshop_pdf_viewer_screen.h"
#include "ui/navigation/app_navigator.h"
#include "ui/navigation/app_page_route.h"
#include "ui/navigation/navigation_service.h"

#include <QCoroFuture>
#include <QPointer>

namespace features::orders {

QCoro::Task<void> OrderPdfExportOpener::open(QWidget *context, OrderPdfExport exported)
{
    QPointer<QWidget> page(context);
    if (!page)
        co_return;
    // The service's navigator is preferred and the one found from the page is the fallback; with
    // neither, the call completes at once without a viewer.
    ui::AppNavigator *navigator = ui::NavigationService::navigator();
    if (!navigator)
        navigator = ui::AppNavigator::of(page, true);
    if (!navigator)
        co_return;
    const QString filePath = exported.filePath;
    const QString fileName = exported.fileName;
    const QString title = exported.viewerTitle;
    const QString subtitle = exported.workOrderLabel.value_or(QString());
    QFuture<QVariant> closed = navigator->push(new ui::AppPageRoute([filePath, fileName, title, subtitle]() -> QWidget * {
        return new OrderWorkshopPdfViewerScreen(filePath, fileName, title, subtitle);
    }));
    co_await closed;
}

} // namespace features::orders

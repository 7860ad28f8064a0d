/*
 * Keeps the state of one work-order screen and emits changed when the order, the sheet or the
 * export flag changes. A stored order that differs is taken over at once and its sheet is loaded
 * afterwards, so changed fires for each, and in between the new order stands beside the old sheet.
 */
#include "features/orders/documents/pages/order_work_order_detail_controller.h"
#include "features/features_namespace.h"

#include "features/orders/documents/pages/order_pdf_export_run.h"
#include "core/utils/detached_task.h"
#include "features/orders/detail/order_follower.h"
#include "features/orders/documents/order_workshop_pdf_service.h"

#include <QPointer>

namespace features::orders {

OrderWorkOrderDetailController::OrderWorkOrderDetailController(const OrderWorkshopSheetData &sheet, Order order,
                                                               QObject *parent)
    : QObject(parent)
    , order_(std::move(order))
{
    applySheetData(sheet);
    // The sheet arrives ready made, so loading ends here; a later reload does not turn it on
    // again, and the old sheet stays up meanwhile.
    isLoading_ = false;
}

void OrderWorkOrderDetailController::applySheetData(const OrderWorkshopSheetData &sheet)
{
    tankParameters_ = sheet.tankParameters;
    sheetLayout_ = sheet.layout;
    materialRows_ = sheet.materialRows;
}

void OrderWorkOrderDetailController::setExporting(bool value)
{
    // Ending an export twice, as happens after a failed one, causes no second redraw.
    if (isExportingPdf_ == value)
        return;
    isExportingPdf_ = value;
    Q_EMIT changed();
}

QCoro::Task<std::optional<OrderPdfExport>> OrderWorkOrderDetailController::exportPdf()
{
    if (isExportingPdf_)
        co_return std::nullopt;
    setExporting(true);
    // The lambdas hold a bare this; runOrderPdfExport checks its guarded owner before calling
    // either.
    QCoro::Task<std::optional<OrderPdfExport>> running = runOrderPdfExport(
        this, [this] { return OrderWorkshopPdfService::exportPdf(order_); }, [this] { setExporting(false); });
    std::optional<OrderPdfExport> pdf = co_await std::move(running);
    co_return pdf;
}

void OrderWorkOrderDetailController::completePdfExport()
{
    setExporting(false);
}

void OrderWorkOrderDetailController::follow()
{
    if (follower_)
        return;
    follower_ = new OrderFollower(order_, OrderFollower::Part::order, this);
    connect(follower_, &OrderFollower::orderChanged, this, [this](const std::optional<Order> &order) {
        if (!order || *order == order_)
            return;
        order_ = *order;
        Q_EMIT changed();
        DetachedTask::start(reloadSheet(*order, ++sheetGeneration_));
    });
    follower_->start();
}

QCoro::Task<void> OrderWorkOrderDetailController::reloadSheet(Order order, int generation)
{
    const QPointer<OrderWorkOrderDetailController> self(this);
    QCoro::Task<OrderWorkshopSheetData> loading = OrderWorkshopSheetService::load(std::move(order));
    const OrderWorkshopSheetData sheet = co_await std::move(loading);
    // If loads 1 and 2 overlap and 1 finishes last, it finds the counter at 2 and its sheet is
    // dropped.
    if (!self || generation != sheetGeneration_)
        co_return;
    applySheetData(sheet);
    Q_EMIT changed();
}

} // namespace features::orders

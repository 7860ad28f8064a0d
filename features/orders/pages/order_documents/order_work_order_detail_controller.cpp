/*
 * Serves a work-order screen from the sheet handed to its constructor, so there is no load step.
 * exportPdf() raises the busy flag, lets the UI run, then has the workshop service write the
 * document. After success the flag stays up until completePdfExport().
 */
#include "features/orders/pages/order_documents/order_work_order_detail_controller.h"
#include "features/features_namespace.h"

#include "core/utils/ui_yield.h"
#include "features/orders/services/order_workshop_pdf_service.h"

#include <QPointer>

namespace features::orders {

OrderWorkOrderDetailController::OrderWorkOrderDetailController(const OrderWorkshopSheetData &sheet, Order order,
                                                               QObject *parent)
    : QObject(parent)
    , order_(std::move(order))
{
    applySheetData(sheet);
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
    const QPointer<OrderWorkOrderDetailController> self(this);
    // Gives the UI a turn to show the busy state before the writing starts. The controller may be
    // gone afterwards, hence the check before order_ is used.
    QCoro::Task<void> yielding = core::yieldToUi();
    co_await std::move(yielding);
    if (!self)
        co_return std::nullopt;
    std::optional<OrderPdfExport> pdf;
    std::exception_ptr failure;
    try {
        QCoro::Task<std::optional<OrderPdfExport>> writing = OrderWorkshopPdfService::exportPdf(order_);
        pdf = co_await std::move(writing);
    } catch (...) {
        failure = std::current_exception();
    }
    // With no document to show there is nothing to complete later, so the flag is dropped here,
    // before the exception is passed on.
    if (self && (failure || !pdf))
        self->setExporting(false);
    if (failure)
        std::rethrow_exception(failure);
    co_return pdf;
}

void OrderWorkOrderDetailController::completePdfExport()
{
    setExporting(false);
}

} // namespace features::orders

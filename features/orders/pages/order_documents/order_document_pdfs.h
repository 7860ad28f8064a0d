#pragma once

#include "features/features_namespace.h"
#include "features/offers/models/offer.h"
#include "features/orders/models/financial_record.h"
#include "features/orders/models/order.h"
#include "features/orders/models/order_pdf_export.h"

#include <QCoroTask>

#include <functional>
#include <optional>

class QWidget;

namespace features::orders {

// How the accounting and work-order screens write their documents and show them. App wiring
// installs the document services and the viewer; while one is unset its action yields nothing.
struct OrderDocumentPdfs {
    // None when the signed-in user may not have the document.
    std::function<QCoro::Task<std::optional<OrderPdfExport>>(QString displayCurrency, std::optional<offers::Offer> offer,
                                                             Order order, FinancialRecord record)>
        exportAccounting;
    std::function<QCoro::Task<std::optional<OrderPdfExport>>(Order order)> exportWorkshop;
    // Shows the written file; completes when its viewer closes.
    std::function<QCoro::Task<void>(QWidget *context, OrderPdfExport pdf)> open;

    static void install(OrderDocumentPdfs pdfs);
    static const OrderDocumentPdfs &current();
};

} // namespace features::orders

#pragma once

#include "features/features_namespace.h"
#include "features/orders/documents/order_pdf_export.h"

#include <QCoroTask>

class QWidget;

namespace features::orders {

class OrderPdfExportOpener {
public:
    // Pushes the viewer of `exported` above `context` and completes when the viewer is closed;
    // does nothing when `context` is gone.
    static QCoro::Task<void> open(QWidget *context, OrderPdfExport exported);
};

} // namespace features::orders

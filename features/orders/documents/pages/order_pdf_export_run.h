#pragma once

#include "features/features_namespace.h"
#include "features/orders/documents/order_pdf_export.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

namespace features::orders {

// One document export of a screen's controller, whose busy state is already on: the UI gets a
// turn to show it, then `start` writes the document while `owner` lives. A failed or empty export
// ends the busy state through `endBusy`; a written one keeps it until its viewer closes.
QCoro::Task<std::optional<OrderPdfExport>> runOrderPdfExport(QPointer<QObject> owner,
                                                             std::function<QCoro::Task<std::optional<OrderPdfExport>>()> start,
                                                             std::function<void()> endBusy);

} // namespace features::orders

/*
 * Runs one export after giving the UI a turn, and ends the busy state itself only when no document
 * came out.
 */
#include "features/orders/documents/pages/order_pdf_export_run.h"
#include "features/features_namespace.h"

#include "core/utils/ui_yield.h"

#include <exception>

namespace features::orders {

QCoro::Task<std::optional<OrderPdfExport>> runOrderPdfExport(QPointer<QObject> owner,
                                                             std::function<QCoro::Task<std::optional<OrderPdfExport>>()> start,
                                                             std::function<void()> endBusy)
{
    QCoro::Task<void> yielding = core::yieldToUi();
    co_await std::move(yielding);
    // The owner may have been destroyed during the yield, and start must not run without it.
    if (!owner)
        co_return std::nullopt;
    std::optional<OrderPdfExport> pdf;
    std::exception_ptr failure;
    try {
        QCoro::Task<std::optional<OrderPdfExport>> writing = start();
        pdf = co_await std::move(writing);
    } catch (...) {
        failure = std::current_exception();
    }
    // Done before the rethrow, so the busy state is already over when the caller sees the failure.
    if (owner && (failure || !pdf))
        endBusy();
    if (failure)
        std::rethrow_exception(failure);
    co_return pdf;
}

} // namespace features::orders

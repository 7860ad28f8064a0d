#pragma once

#include "features/features_namespace.h"
#include "features/orders/domain/order.h"
#include "features/orders/documents/order_pdf_export.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <optional>

namespace features::orders {

// "WO-<number> <customer> <volume>m3.pdf" with the language's number notation, safe to create.
QString buildOrderWorkshopPdfFileName(const Order &order, const QString &languageCode);

// The printed work order of an approved order, from its workshop sheet. The input is gathered
// on the event loop; the pages are laid out and serialised on a worker.
class OrderWorkshopPdfService {
public:
    // None (and no file) when the signed-in user may not have the work order. Fails with
    // "Missing PDF asset: <path>" when a font is missing, and when the branding, the sheet, the
    // drawing or the file write fails.
    static QCoro::Task<std::optional<OrderPdfExport>> exportPdf(Order order);

    // The document's bytes in the language of the settings' locale; checks no rights.
    static QCoro::Task<QByteArray> generatePdfBytes(Order order);
};

} // namespace features::orders

#pragma once

#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"
#include "features/orders/domain/financial_record.h"
#include "features/orders/domain/order.h"
#include "features/orders/documents/order_pdf_export.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <optional>

namespace features::orders {

// "ACC-<work order> <customer>.pdf", safe to create; "ACC-<work order>.pdf" without a customer.
QString buildOrderAccountingPdfFileName(const FinancialRecord &record);

// The printed accounting of an order in the display currency the screen shows. The input is
// gathered on the event loop; the pages are laid out and serialised on a worker.
class OrderAccountingPdfService {
public:
    // None (and no file) when the signed-in user may not see the order's accounting. Fails with
    // "Missing PDF asset: <path>" when a font is missing, and when the branding, the drawing or
    // the file write fails.
    static QCoro::Task<std::optional<OrderPdfExport>> exportPdf(QString displayCurrencyCode,
                                                               std::optional<offers::Offer> offer, Order order,
                                                               FinancialRecord record);

    // The document's bytes in the language of the settings' locale; checks no rights.
    static QCoro::Task<QByteArray> generatePdfBytes(QString displayCurrencyCode, std::optional<offers::Offer> offer,
                                                    Order order, FinancialRecord record);
};

} // namespace features::orders

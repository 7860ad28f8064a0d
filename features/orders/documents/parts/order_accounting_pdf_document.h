#pragma once

#include "features/features_namespace.h"
#include "features/offers/services/parts/offer_pdf_branding_data.h"
#include "features/orders/domain/financial_record.h"
#include "features/orders/documents/parts/order_pdf_assets.h"
#include "features/orders/documents/accounting_detail_display.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

namespace features::orders {

// Everything the accounting document prints, prepared on the event loop as plain data.
struct OrderAccountingPdfInput {
    FinancialRecord record;
    QString languageCode;
    OrderPdfFonts fonts;
    offers::OfferPdfBrandingData branding;
    AccountingDetailDisplay display;
    QString displayCurrency;
    std::optional<QString> exchangeRateLabel;
    // The tank drawing as painted, embedded without an encoding of its own.
    QImage isometricDrawing;
};

class OrderAccountingPdfDocument {
public:
    // A4 pages as many as the content needs, "n/N" at the foot of each. Runs on a worker: it
    // reads nothing but the input.
    static QByteArray build(const OrderAccountingPdfInput &input);
    // "REVİZE 2" style: the revised label with the number, upper-cased the language's way.
    static QString revisedLabel(const QString &languageCode, qint64 revisionNumber);
};

} // namespace features::orders

#pragma once

#include "features/features_namespace.h"
#include "features/offers/services/parts/offer_pdf_branding_data.h"
#include "features/orders/documents/parts/order_pdf_assets.h"
#include "features/orders/documents/order_workshop_pdf_layout.h"

#include <QByteArray>
#include <QImage>
#include <QColor>
#include <QString>

namespace features::orders {

// Everything the work order prints, prepared on the event loop as plain data.
struct OrderWorkshopPdfInput {
    QString languageCode;
    bool isStainless = false;
    qint64 activeRevisionNumber = 0;
    OrderPdfFonts fonts;
    // Only the logos are printed.
    offers::OfferPdfBrandingData branding;
    OrderWorkshopPdfSheetLayout layout;
    // The tank drawing as painted, embedded without an encoding of its own.
    QImage isometricDrawing;
};

class OrderWorkshopPdfDocument {
public:
    // A4 pages as many as the content needs, no header or footer. Runs on a worker: it reads
    // nothing but the input.
    static QByteArray build(const OrderWorkshopPdfInput &input);
    // Red for stainless, dark blue for galvanized: the two materials told apart at a glance.
    static QColor materialColor(bool isStainless);
};

} // namespace features::orders

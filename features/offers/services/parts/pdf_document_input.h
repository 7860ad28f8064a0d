#pragma once

#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"
#include "features/offers/services/parts/offer_pdf_branding_data.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include <optional>

namespace features::offers {

// Everything the offer page shows, already translated and formatted for `languageCode`. Plain
// data only: it is copied to the worker that lays the page out, which parses the fonts and the
// logos from the bytes itself.
struct PdfDocumentInput {
    Offer offer;
    QString languageCode;
    QByteArray regularFont;
    QByteArray boldFont;
    // The isometric drawing as painted, not encoded: the page writer compresses it once itself, so
    // a PNG made for it would only be decoded again.
    QImage isometricDrawing;
    QString dateText;
    QString volumeText;
    QString lengthText;
    QString widthText;
    QString heightText;
    QString areaLengthText;
    QString areaWidthText;
    QString areaHeightText;
    QString grandTotalText;
    double roofMm = 0.0;
    double baseMm = 0.0;
    // Layer 1 (bottom) first.
    QList<double> layerMm;
    bool needsClimbingLadder = false;
    // The VAT percent taken when the document was prepared; the live setting is never read later.
    double vatRate = 20.0;
    QString preparedByName;
    OfferPdfBrandingData branding;
    std::optional<QString> exchangeRateNote;
};

} // namespace features::offers

#pragma once

#include "features/features_namespace.h"
#include "features/offers/services/parts/pdf_document_input.h"

#include <QByteArray>

class QPainter;

namespace features::offers {

// Lays the offer's page out and serialises it. Runs on a worker: it reads nothing but the input
// (fonts and logos are parsed from its bytes here) and touches no settings or screens.
class PdfDocumentBuilder {
public:
    // One portrait A4 page; fails when the fonts cannot be read or the drawing is missing.
    static QByteArray build(const PdfDocumentInput &input);
    // The same page painted on `painter`, whose device measures the page in points: `build`
    // paints it on a PDF writer, the document benchmark on its recording of the page.
    static void paint(QPainter &painter, const PdfDocumentInput &input);

    static constexpr qreal kPageWidth = 595.28;
    static constexpr qreal kPageHeight = 841.89;
    static constexpr qreal kMarginX = 42.5;
    static constexpr qreal kMarginY = 34;
};

} // namespace features::offers

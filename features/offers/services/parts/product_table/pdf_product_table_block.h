#pragma once

#include "features/features_namespace.h"
#include "features/offers/services/parts/pdf_layout.h"
#include "features/offers/services/parts/pdf_page_context.h"

namespace features::offers {

// The priced lines: the tank, and a revision's operational cost when the customer bears it.
class PdfProductTableBlock {
public:
    static qreal paint(PdfLayout &layout, const PdfPageContext &page, QPointF topLeft, qreal width);

    static QString productTitle(const PdfPageContext &page);
    static QString productDescription(const PdfPageContext &page);
};

} // namespace features::offers

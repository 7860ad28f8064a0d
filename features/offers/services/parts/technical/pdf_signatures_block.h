#pragma once

#include "features/features_namespace.h"
#include "features/offers/services/parts/pdf_layout.h"
#include "features/offers/services/parts/pdf_page_context.h"

namespace features::offers {

// The buyer's and the seller's signature fields at the foot of the page.
class PdfSignaturesBlock {
public:
    static qreal paint(PdfLayout &layout, const PdfPageContext &page, QPointF topLeft, qreal width);
};

} // namespace features::offers

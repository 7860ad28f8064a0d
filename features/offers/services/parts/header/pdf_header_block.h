#pragma once

#include "features/features_namespace.h"
#include "features/offers/services/parts/pdf_layout.h"
#include "features/offers/services/parts/pdf_page_context.h"

namespace features::offers {

// The top of the page: the firm's logos and details, or the document's title when the firm has
// described neither; a rule under it.
class PdfHeaderBlock {
public:
    static qreal paint(PdfLayout &layout, const PdfPageContext &page, QPointF topLeft, qreal width);

    static constexpr qreal kLogoSlotWidth = 120;
    // A prepared logo is 480 × 216; the slot keeps that shape.
    static constexpr qreal kLogoSlotHeight = 54;
};

} // namespace features::offers

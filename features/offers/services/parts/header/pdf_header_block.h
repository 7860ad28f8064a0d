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
    // A prepared logo (480 × 216) fills the slot's height at 107 pt wide.
    static constexpr qreal kLogoSlotHeight = 48;
};

} // namespace features::offers

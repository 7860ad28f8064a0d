#pragma once

#include "features/features_namespace.h"
#include "features/offers/services/parts/pdf_layout.h"
#include "features/offers/services/parts/pdf_page_context.h"

namespace features::offers {

// The technical half of the page: the drawing with the assembly conditions, the tank's
// dimensions, the sheet thicknesses, the contract terms and the special notes.
class PdfTechSectionBlock {
public:
    // The special notes take at most the room down to `bottomLimit`; what does not fit is cut
    // with an ellipsis, and notes that get not even one line are left out, so the page keeps its
    // one sheet whatever was typed.
    static qreal paint(PdfLayout &layout, const PdfPageContext &page, QPointF topLeft, qreal width,
                       qreal bottomLimit);

    static constexpr qreal kContractBoxHeight = 185.5;

    // The first article's text for this offer: shipping, grand total, VAT wording, payment type.
    static QString m1Text(const PdfPageContext &page);
};

} // namespace features::offers

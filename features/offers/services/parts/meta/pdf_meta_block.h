#pragma once

#include "features/features_namespace.h"
#include "features/offers/services/parts/pdf_layout.h"
#include "features/offers/services/parts/pdf_page_context.h"

namespace features::offers {

// The row under the header: the customer, the payment terms, and date, number and author.
class PdfMetaBlock {
public:
    static qreal paint(PdfLayout &layout, const PdfPageContext &page, QPointF topLeft, qreal width);

    // "pdf_revised_label" with the revision number, upper-cased.
    static QString revisedLabel(const PdfPageContext &page);
};

} // namespace features::offers

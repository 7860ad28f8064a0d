/*
 * Turns page and view sizes into a zoom and a centre point by plain arithmetic, keeping no state
 * between calls. A caller takes a scale from one of the two scale functions and passes it to
 * zoomCenterForPage with the same view size and inset, because the centre is only right for that
 * scale. Sizes are raised to at least 1 before they divide, so an empty page or view still gives a
 * finite scale.
 */
#include "common/common_namespace.h"
#include "common/pdf/app_pdf_viewer_page_fit.h"

#include <algorithm>

namespace common {

double AppPdfViewerPageFit::scaleForPage(const QRectF &page, const QSizeF &viewSize,
                                         double topInset)
{
    const double pageWidth = std::max(page.width(), 1.0);
    const double pageHeight = std::max(page.height(), 1.0);
    const double viewWidth = std::max(viewSize.width(), 1.0);
    const double viewHeight = std::max(viewSize.height(), 1.0);
    const double available = std::max(viewHeight - topInset, 1.0);
    // A 400 x 800 view over a page 600 wide gives 400 / 600 * 0.96 = 0.64. A square view takes the
    // height branch.
    if (viewHeight > viewWidth)
        return viewWidth / pageWidth * kPageFitFactor;
    return available / pageHeight * kPageFitFactor;
}

double AppPdfViewerPageFit::scaleForLayout(const std::optional<Layout> &layout,
                                           std::optional<int> pageNumber,
                                           const QSizeF &viewSize, double topInset)
{
    if (!layout)
        return 1;
    if (pageNumber && *pageNumber >= 1 && *pageNumber <= layout->pageRects.size())
        return scaleForPage(layout->pageRects.at(*pageNumber - 1), viewSize, topInset);
    const double viewWidth = std::max(viewSize.width(), 1.0);
    const double viewHeight = std::max(viewSize.height(), 1.0);
    const double available = std::max(viewHeight - topInset, 1.0);
    if (viewHeight > viewWidth)
        return viewWidth / std::max(layout->documentSize.width(), 1.0) * kPageFitFactor;
    return available / std::max(layout->documentSize.height(), 1.0) * kPageFitFactor;
}

QPointF AppPdfViewerPageFit::zoomCenterForPage(const QRectF &page, const QSizeF &viewSize,
                                               double topInset, double scale)
{
    const double s = scale <= 0 ? 1.0 : scale;
    const double available = std::max(viewSize.height() - topInset, 1.0);
    double y;
    // With top 0, page height 800, scale 1, view height 600 and inset 64, y is 300 - 64 = 236,
    // which puts the page top 64 pixels down.
    if (page.height() * s > available)
        y = page.top() + (viewSize.height() / 2 - topInset) / s;
    else
        y = page.center().y() - topInset / (2 * s);
    return QPointF(page.center().x(), y);
}

} // namespace common

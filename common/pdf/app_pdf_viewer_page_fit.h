#pragma once

#include "common/common_namespace.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace common {

// The zoom at which a page fits the viewer, and where to centre it. Page rectangles and points
// are in document units (PDF points); the view size and insets in logical pixels; a scale is
// logical pixels per document unit. Portrait views fit the page width, other views the height
// below the header chrome, with a small margin.
class AppPdfViewerPageFit {
public:
    static constexpr double kPageFitFactor = 0.96;

    struct Layout {
        QList<QRectF> pageRects;
        QSizeF documentSize;
    };

    static double scaleForPage(const QRectF &page, const QSizeF &viewSize, double topInset);
    // `pageNumber` is one-based; one outside the document falls back to the document size.
    static double scaleForLayout(const std::optional<Layout> &layout,
                                 std::optional<int> pageNumber, const QSizeF &viewSize,
                                 double topInset);
    // The document point to centre so that a page taller than the space below the chrome starts
    // right under it, and a shorter one sits in the middle of that space.
    static QPointF zoomCenterForPage(const QRectF &page, const QSizeF &viewSize, double topInset,
                                     double scale);
};

} // namespace common

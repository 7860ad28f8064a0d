#pragma once

#include "features/features_namespace.h"
#include "features/offers/services/parts/pdf_layout.h"

#include <QList>
#include <QRectF>

#include <functional>

class QPdfWriter;

namespace features::offers {

// Blocks laid out over as many pages as they need. Placing only records where each block goes;
// painting happens afterwards page by page, so the page count is known when the first page's
// footer is drawn, and two columns may each run on over pages independently.
class PdfPageFlow {
public:
    using Paint = std::function<void(PdfLayout &layout, const QRectF &area)>;

    struct Cursor {
        int page = 0;
        qreal y = 0;

        friend bool operator<(const Cursor &a, const Cursor &b)
        {
            return a.page != b.page ? a.page < b.page : a.y < b.y;
        }
    };

    // A framed block whose rows may be spread over pages. The header (title bar) is kept with
    // the first row; every piece gets its own frame, the header only on the first.
    struct Section {
        qreal headerHeight = 0;
        Paint paintHeader;
        QList<qreal> rowHeights;
        std::function<void(PdfLayout &layout, int row, const QRectF &area)> paintRow;
        // Space inside the frame under the last row of a piece.
        qreal bottomPadding = 0;
        // The frame of one piece: its background before the content, its border after.
        Paint paintBackground;
        Paint paintBorder;
    };

    // `contentTop` and `contentBottom`: the band of every page that content may use.
    PdfPageFlow(qreal contentTop, qreal contentBottom);

    Cursor start() const { return {0, contentTop_}; }

    // An unbreakable block: moves to the next page when it does not fit under `at` (unless `at`
    // is already the top of a page, where it is drawn as far as it goes).
    Cursor place(Cursor at, qreal x, qreal width, qreal height, Paint paint);
    // Breaks only between rows, never right after the header.
    Cursor place(Cursor at, qreal x, qreal width, const Section &section);
    // `gap` points further down; a gap that crosses the page's end starts the next page instead.
    Cursor advance(Cursor at, qreal gap) const;

    int pageCount() const { return pageCount_; }

    // Paints every page into `painter` (begun on `writer`), calling `footer` on each page with
    // its number from 1 and the page count.
    void paint(QPdfWriter &writer, QPainter &painter,
               const std::function<void(PdfLayout &layout, int page, int pageCount)> &footer = {}) const;

private:
    struct Placement {
        int page;
        QRectF area;
        Paint paint;
    };

    bool fits(Cursor at, qreal height) const { return at.y + height <= contentBottom_ + 0.01; }
    bool atTop(Cursor at) const { return at.y <= contentTop_ + 0.01; }
    Cursor nextPage(Cursor at);

    qreal contentTop_;
    qreal contentBottom_;
    int pageCount_ = 1;
    QList<Placement> placements_;
};

} // namespace features::offers

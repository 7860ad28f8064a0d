/*
 * Spreads blocks over pages in two steps: the place overloads turn a cursor into recorded
 * placements and return the cursor below them, then paint replays the placements page by page.
 * Callers thread the returned cursor into the next call, and separate cursors can run side by side
 * because they share only pageCount_ and the placement list. All placing has to be done before
 * paint, which hands the final page count to each footer.
 */
#include "features/offers/services/parts/pdf_page_flow.h"
#include "features/features_namespace.h"

#include "core/utils/state_error.h"

#include <QPainter>
#include <QPdfWriter>

#include <algorithm>

namespace features::offers {

PdfPageFlow::PdfPageFlow(qreal contentTop, qreal contentBottom)
    : contentTop_(contentTop), contentBottom_(contentBottom)
{
}

PdfPageFlow::Cursor PdfPageFlow::nextPage(Cursor at)
{
    const Cursor next{at.page + 1, contentTop_};
    pageCount_ = std::max(pageCount_, next.page + 1);
    return next;
}

// The rest of a gap that crosses the end is dropped, not carried over. pageCount_ stays as it is,
// so a trailing gap adds no page until something is placed there.
PdfPageFlow::Cursor PdfPageFlow::advance(Cursor at, qreal gap) const
{
    if (at.y + gap > contentBottom_)
        return {at.page + 1, contentTop_};
    return {at.page, at.y + gap};
}

PdfPageFlow::Cursor PdfPageFlow::place(Cursor at, qreal x, qreal width, qreal height, Paint paint)
{
    pageCount_ = std::max(pageCount_, at.page + 1);
    // Without the atTop test, a block taller than the content band would leave an empty page
    // behind and still not fit on the next.
    if (!fits(at, height) && !atTop(at))
        at = nextPage(at);
    placements_.append({at.page, QRectF(x, at.y, width, height), std::move(paint)});
    return {at.page, at.y + height};
}

PdfPageFlow::Cursor PdfPageFlow::place(Cursor at, qreal x, qreal width, const Section &section)
{
    pageCount_ = std::max(pageCount_, at.page + 1);
    const qsizetype rows = section.rowHeights.size();
    const qreal firstRow = rows > 0 ? section.rowHeights.first() : 0;
    if (!fits(at, section.headerHeight + firstRow + section.bottomPadding) && !atTop(at))
        at = nextPage(at);

    qsizetype row = 0;
    bool first = true;
    while (true) {
        // One piece: on the first, the header; then as many rows as fit, at least one.
        const qreal top = at.y;
        qreal y = top + (first ? section.headerHeight : 0);
        const qsizetype from = row;
        while (row < rows) {
            const qreal h = section.rowHeights[row];
            // The first row of a piece is taken even if it is too tall, otherwise the loop would
            // never advance. With a band of 100 to 200, header 20, padding 5 and rows of 40, the
            // first piece ends at 165, as a second row would need 205.
            if (row > from && !fits({at.page, y}, h + section.bottomPadding))
                break;
            y += h;
            ++row;
        }
        const qreal bottom = y + section.bottomPadding;
        const bool withHeader = first;
        const QRectF area(x, top, width, bottom - top);
        QList<qreal> heights = section.rowHeights.mid(from, row - from);
        // Painting runs after this call has returned, so the section and the heights are captured
        // by value. Row positions are rebuilt from the area, and from + i turns the piece's index
        // into the section's.
        placements_.append({at.page, area, [section, withHeader, from, heights](PdfLayout &layout, const QRectF &r) {
                                if (section.paintBackground)
                                    section.paintBackground(layout, r);
                                qreal y = r.top();
                                if (withHeader) {
                                    section.paintHeader(layout, QRectF(r.left(), y, r.width(), section.headerHeight));
                                    y += section.headerHeight;
                                }
                                for (qsizetype i = 0; i < heights.size(); ++i) {
                                    section.paintRow(layout, int(from + i), QRectF(r.left(), y, r.width(), heights[i]));
                                    y += heights[i];
                                }
                                if (section.paintBorder)
                                    section.paintBorder(layout, r);
                            }});
        at = {at.page, bottom};
        first = false;
        // A section without rows leaves here after one piece of header and padding.
        if (row >= rows)
            return at;
        at = nextPage(at);
    }
}

void PdfPageFlow::paint(QPdfWriter &writer, QPainter &painter,
                        const std::function<void(PdfLayout &layout, int page, int pageCount)> &footer) const
{
    PdfLayout layout(&painter);
    for (int page = 0; page < pageCount_; ++page) {
        // The writer already starts on its first page, so only later ones are added.
        if (page > 0 && !writer.newPage())
            throw core::StateError(QStringLiteral("PDF page could not be added"));
        for (const Placement &placement : placements_) {
            if (placement.page == page)
                placement.paint(layout, placement.area);
        }
        if (footer)
            footer(layout, page + 1, pageCount_);
    }
}

} // namespace features::offers

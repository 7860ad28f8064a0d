#pragma once

#include "features/features_namespace.h"
#include "features/offers/services/parts/pdf_styles.h"

#include <QFontMetricsF>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QPainter;

namespace features::offers {

struct PdfTextRun {
    QString text;
    PdfTextStyle style;
};

// The little box model the offer page is drawn with. Every block is a function that paints from
// a top-left corner over a given width and returns the height it took; run inside `measure` the
// same function paints nothing, so a block's height is known before it is placed (equal-height
// cells, the signatures at the foot of the page, the room left for the special notes).
class PdfLayout {
public:
    explicit PdfLayout(QPainter *painter);

    QPainter *painter() const { return painter_; }
    bool measuring() const { return measuring_; }

    template <typename Work>
    qreal measure(Work &&work)
    {
        const bool was = measuring_;
        measuring_ = true;
        const qreal height = work();
        measuring_ = was;
        return height;
    }

    // `total` shared in the given ratios after the gaps between neighbours.
    static QList<qreal> ratioWidths(qreal total, const QList<qreal> &ratios, qreal gap = 0);

    qreal lineHeight(const QFont &font) const;
    qreal textWidth(const QString &text, const QFont &font) const;

    struct Line {
        QList<PdfTextRun> runs;
        qreal width = 0;
        qreal ascent = 0;
        qreal height = 0;
    };
    // Word-wrapped lines within `width` ("\n" breaks a line). With `maxLines` above 0, text
    // beyond that many lines is cut and the last line ends in "…".
    QList<Line> wrap(const QList<PdfTextRun> &runs, qreal width, int maxLines = 0) const;

    // One paragraph of mixed runs; returns its height.
    qreal paragraph(const QList<PdfTextRun> &runs, QPointF topLeft, qreal width,
                    Qt::Alignment alignment = Qt::AlignLeft, int maxLines = 0);
    qreal text(const QString &text, const PdfTextStyle &style, QPointF topLeft, qreal width,
               Qt::Alignment alignment = Qt::AlignLeft, int maxLines = 0);
    // `style` with a font just small enough that `text` fits `width` without breaking inside a
    // word (`wholeText` false: each word fits a line) or on one line (`wholeText` true: an amount
    // and its currency stay together); never larger than the style's own size. Narrow table
    // columns take long words and large amounts this way instead of splitting them.
    PdfTextStyle fitted(const QString &text, const PdfTextStyle &style, qreal width, bool wholeText) const;
    // How many lines of this paragraph fit into `height` (0 when not even one does).
    int linesThatFit(const QList<PdfTextRun> &runs, qreal width, qreal height) const;

    // A box with a 1 pt border drawn inside `rect`; an invalid colour leaves that part out.
    void box(const QRectF &rect, const QColor &fill, const QColor &border, qreal radius) const;
    void fill(const QRectF &rect, const QColor &color) const;
    void horizontalLine(qreal x1, qreal x2, qreal y, const QColor &color, qreal width = 1) const;
    void verticalLine(qreal x, qreal y1, qreal y2, const QColor &color, qreal width = 1) const;
    // The lines between the columns of `widths`, starting at `left`, from `top` to `bottom`.
    void columnLines(qreal left, const QList<qreal> &widths, qreal top, qreal bottom, const QColor &color) const;
    // A table in a frame of corner radius 3: `paintRows` draws the rows from `topLeft` and returns
    // their height; it is measured first, then painted clipped to the frame, whose 1 pt border in
    // `border` goes on top. Returns the height.
    qreal framedTable(QPointF topLeft, qreal width, const QColor &border, const std::function<qreal()> &paintRows);

    // A cell paints into its area (of the row's full height when painting, 0 high when measured)
    // and returns the height its content needs.
    using Cell = std::function<qreal(PdfLayout &layout, const QRectF &area)>;
    // Cells side by side with the given widths and gaps. With `equalHeight` every cell gets the
    // tallest cell's height; returns the row's height.
    qreal row(QPointF topLeft, const QList<qreal> &widths, qreal gap, const QList<Cell> &cells,
              bool equalHeight = true);

private:
    // Blocks are measured before they are painted, and rows inside rows again: every width is
    // asked for many times, so metrics and widths are kept per font for the one page.
    struct FontCache {
        QFont font;
        QFontMetricsF metrics;
        QHash<QString, qreal> widths;
    };
    FontCache &cacheFor(const QFont &font) const;

    QPainter *painter_;
    bool measuring_ = false;
    mutable std::vector<std::unique_ptr<FontCache>> fonts_;
};

} // namespace features::offers

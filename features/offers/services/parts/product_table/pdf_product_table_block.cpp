/*
 * Draws the offer's product table: a header, the product's row and, if the totals carry an
 * operational cost, a second row for it. paint first gathers the texts into rows, then hands
 * framedTable a function that lays them out through PdfLayout::row. That function runs once to
 * measure and once to paint, so it must come to the same height both times and draw only through
 * the layout.
 */
#include "features/offers/services/parts/product_table/pdf_product_table_block.h"
#include "features/features_namespace.h"

#include "features/offers/services/parts/pdf_formats.h"
#include "features/offers/utils/offer_document_totals.h"

namespace features::offers {

namespace {

// Used for both header and data cells, which keeps the column heads in line with the texts below
// them.
constexpr qreal kCellPadding = 5;

struct TableRow {
    QList<PdfTextRun> first; // title and description
    QString quantity;
    QString unit;
    QString price;
    QString amount;
};

// A cell's text, vertically centred. A column head may wrap between its words but never inside
// one, and a figure (an amount with its currency) stays on one line: a text too wide for the
// column is set smaller instead.
qreal cellText(PdfLayout &l, const QString &text, const PdfTextStyle &cellStyle, const QRectF &area,
               Qt::Alignment alignment, bool oneLine = false)
{
    const qreal inner = area.width() - 2 * kCellPadding;
    const PdfTextStyle style = l.fitted(text, cellStyle, inner, oneLine);
    const qreal height = l.measure([&] { return l.text(text, style, {}, inner, alignment); });
    // A measured area is 0 high, so there is nothing to centre in and the text starts below the
    // padding. When painting, a text 10 high in a row 40 high starts 15 below the row's top.
    const qreal top = area.height() > 0 ? area.y() + (area.height() - height) / 2 : area.y() + kCellPadding;
    l.text(text, style, {area.x() + kCellPadding, top}, inner, alignment);
    // The height the text needs, not the area's: the row takes its own height from the tallest of
    // these.
    return height + 2 * kCellPadding;
}

qreal dataRow(PdfLayout &layout, const PdfPageContext &page, const TableRow &row, QPointF topLeft,
              const QList<qreal> &widths)
{
    const PdfStyles &s = page.styles;
    const PdfTextStyle titleStyle = s.title.withColor(s.primary);
    // The cells hold references to this call's locals, so they may only be used until layout.row
    // returns.
    QList<PdfLayout::Cell> cells;
    cells << [&](PdfLayout &l, const QRectF &a) {
        const qreal inner = a.width() - 2 * kCellPadding;
        qreal y = a.y() + kCellPadding;
        y += l.text(row.first.value(0).text, titleStyle, {a.x() + kCellPadding, y}, inner);
        y += 4;
        y += l.text(row.first.value(1).text, s.body, {a.x() + kCellPadding, y}, inner);
        // Measured from the area's top, so the result is the same wherever the row stands: a title
        // of 12 and a description of 20 give 5 + 12 + 4 + 20 + 5 = 46.
        return y + kCellPadding - a.y();
    };
    cells << [&](PdfLayout &l, const QRectF &a) { return cellText(l, row.quantity, s.figure, a, Qt::AlignHCenter); };
    cells << [&](PdfLayout &l, const QRectF &a) { return cellText(l, row.unit, s.figure, a, Qt::AlignHCenter); };
    // Price and amount are kept on one line, so a long figure shrinks its font rather than parting
    // from its currency.
    cells << [&](PdfLayout &l, const QRectF &a) { return cellText(l, row.price, s.figure, a, Qt::AlignRight, true); };
    cells << [&](PdfLayout &l, const QRectF &a) { return cellText(l, row.amount, s.figure, a, Qt::AlignRight, true); };
    return layout.row(topLeft, widths, 0, cells);
}

} // namespace

QString PdfProductTableBlock::productTitle(const PdfPageContext &page)
{
    const QString material = page.input.offer.material;
    const QString lower = material.toLower();
    // The words are searched in the lower-cased text, so their case does not matter, while "AISI
    // 304" must appear exactly so. A material that matches none of them, an empty one included,
    // gets the galvanized title.
    const bool stainless = lower.contains(QStringLiteral("paslanmaz")) || lower.contains(QStringLiteral("edelstahl"))
                           || lower.contains(QStringLiteral("stainless")) || material.contains(QStringLiteral("AISI 304"));
    return page.tr(stainless ? QStringLiteral("pdf_product_stainless") : QStringLiteral("pdf_product_galvanized"));
}

QString PdfProductTableBlock::productDescription(const PdfPageContext &page)
{
    const QString &material = page.input.offer.material;
    const bool stainless = material.contains(QStringLiteral("Paslanmaz")) || material.contains(QStringLiteral("AISI 304"));
    const QString separator = QStringLiteral(" | ");
    QString text = page.tr(QStringLiteral("pdf_volume_label")) + QStringLiteral(": ") + page.input.volumeText
                   + separator
                   + page.tr(stainless ? QStringLiteral("pdf_material_stainless_sac")
                                       : QStringLiteral("pdf_material_galvanized_sac"))
                   + separator + page.tr(QStringLiteral("pdf_seal_val")) + separator
                   + page.tr(QStringLiteral("pdf_const_val"));
    // Assembly is named last and only when the offer includes it, so the separator goes in front
    // and none is left dangling.
    if (!page.input.offer.isAssemblyExcluded)
        text += separator + page.tr(QStringLiteral("pdf_assembly_val"));
    return text;
}

qreal PdfProductTableBlock::paint(PdfLayout &layout, const PdfPageContext &page, QPointF topLeft, qreal width)
{
    const PdfStyles &s = page.styles;
    const Offer &o = page.input.offer;
    const QString &lang = page.language();
    // The ratios add up to 100: a width of 500 gives 240, 50, 50, 80 and 80. The rows and the
    // column lines share this list and use no gap, which keeps the lines on the cell edges.
    const QList<qreal> widths = PdfLayout::ratioWidths(width, {48, 10, 10, 16, 16});

    QList<TableRow> rows;
    // Unit price and amount in cents, the amount made from the printed unit price: the row
    // multiplies out on paper.
    const OfferDocumentTotals totals = OfferDocumentTotals::of(o, page.input.vatRate);
    rows.append({{{productTitle(page), s.title}, {productDescription(page), s.body}},
                 QString::number(totals.quantity),
                 page.tr(QStringLiteral("pdf_pcs")),
                 PdfFormats::formatPrice(o.currency, lang, totals.unitPrice),
                 PdfFormats::formatPrice(o.currency, lang, totals.amount)});
    if (totals.hasOperationalCost) {
        // The quantity is fixed at 1, so one formatted text serves as both unit price and amount.
        const QString cost = PdfFormats::formatPrice(o.currency, lang, totals.operationalCost);
        rows.append({{{page.tr(QStringLiteral("pdf_revision_operational_cost")), s.title},
                      {page.tr(QStringLiteral("pdf_revision_operational_cost_desc")), s.body}},
                     QStringLiteral("1"), page.tr(QStringLiteral("pdf_pcs")), cost, cost});
    }

    const auto paintTable = [&]() -> qreal {
        // Starts from topLeft on every run, so the measuring pass leaves nothing behind that would
        // shift the painting pass.
        qreal y = topLeft.y();
        QList<qreal> rowTops;
        // Header row.
        const QList<std::pair<QString, Qt::Alignment>> headers = {
            {QStringLiteral("pdf_table_product"), Qt::AlignLeft},
            {QStringLiteral("pdf_qty"), Qt::AlignHCenter},
            {QStringLiteral("pdf_unit"), Qt::AlignHCenter},
            {QStringLiteral("pdf_price"), Qt::AlignRight},
            {QStringLiteral("pdf_table_amount"), Qt::AlignRight},
        };
        QList<PdfLayout::Cell> headerCells;
        for (const auto &h : headers) {
            // The cell runs only after the loop, inside layout.row, so the loop's h is captured by
            // value. The fill comes before the text, which it would otherwise cover.
            headerCells << [&, h](PdfLayout &l, const QRectF &a) {
                l.fill(a, s.lightFill);
                return cellText(l, page.tr(h.first), s.label, a, h.second);
            };
        }
        y += layout.row({topLeft.x(), y}, widths, 0, headerCells);
        for (const TableRow &row : rows) {
            // Taken before y moves on, so each line lies above its row: with the table at 100, a
            // header of 20 and a first row of 46, the lines are at 120 and 166.
            rowTops.append(y);
            y += dataRow(layout, page, row, {topLeft.x(), y}, widths);
        }
        // Inner lines only: the surrounding box is the frame.
        for (const qreal top : rowTops)
            layout.horizontalLine(topLeft.x(), topLeft.x() + width, top, s.line);
        // Comes last because y is the table's bottom only once the rows are laid out, and the
        // header's fill would hide lines drawn earlier.
        layout.columnLines(topLeft.x(), widths, topLeft.y(), y, s.line);
        return y - topLeft.y();
    };

    return layout.framedTable(topLeft, width, s.line, paintTable);
}

} // namespace features::offers

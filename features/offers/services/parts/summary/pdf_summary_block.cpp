/*
 * Fills the summary row of the offer page with two columns in the ratio 65 to 35: what the price
 * includes on the left, and the money on the right. Each helper starts at the top of its area,
 * moves y down by the height every painted piece returns, and hands back the total height used.
 * The same code therefore serves both measuring and painting passes, and a direct call to the
 * painter has to be skipped while the layout measures. Nothing is kept between calls; wording,
 * colours and figures come from the page context.
 */
#include "features/offers/services/parts/summary/pdf_summary_block.h"
#include "features/features_namespace.h"

#include "features/offers/services/parts/pdf_formats.h"
#include "features/offers/utils/offer_document_totals.h"

#include <QPainter>
#include <QPainterPath>

namespace features::offers {

namespace {

struct Badge {
    QString text;
    bool included;
};

// Places the badges left to right and starts a new row when the next one would cross the right
// edge. With width 200 and badges 90, 80 and 60 wide, they start at 0, 94 and, since 178 + 60
// passes 200, at 0 again one row lower.
qreal badges(PdfLayout &layout, const PdfPageContext &page, const QList<Badge> &items, QPointF topLeft, qreal width)
{
    const PdfStyles &s = page.styles;
    constexpr qreal kSpacing = 4;
    const qreal badgeHeight = layout.lineHeight(s.label.font) + 8;
    qreal x = topLeft.x();
    qreal y = topLeft.y();
    for (const Badge &badge : items) {
        // The 16 is 8 of padding on each side, taken off again for the text. The cap keeps a long
        // label inside the column.
        const qreal w = std::min(width, layout.textWidth(badge.text, s.label.font) + 16);
        // The first badge of a row is never moved down, so one as wide as the column leaves no
        // empty row above it.
        if (x > topLeft.x() && x + w > topLeft.x() + width) {
            x = topLeft.x();
            y += badgeHeight + kSpacing;
        }
        const QRectF rect(x, y, w, badgeHeight);
        layout.box(rect, badge.included ? s.includedFill : s.excludedFill,
                   badge.included ? s.includedBorder : s.excludedBorder, 4);
        layout.text(badge.text, s.label.withColor(badge.included ? s.primary : s.excludedText), {x + 8, y + 4},
                    w - 16, Qt::AlignLeft, 1);
        x += w + kSpacing;
    }
    // y is the top of the last row, so its height is added without a trailing gap.
    return y + badgeHeight - topLeft.y();
}

qreal fittingsColumn(PdfLayout &layout, const PdfPageContext &page, const QRectF &area)
{
    const PdfStyles &s = page.styles;
    const Offer &o = page.input.offer;
    qreal y = area.y();
    y += layout.text(page.tr(QStringLiteral("pdf_inc_fittings")), s.label.withColor(s.primary), {area.x(), y},
                     area.width());
    y += 2;
    y += layout.text(page.tr(page.input.needsClimbingLadder ? QStringLiteral("pdf_fittings_desc_multi_floor")
                                                           : QStringLiteral("pdf_fittings_desc_single_floor")),
                     s.body, {area.x(), y}, area.width());
    y += 6;
    // Wording and colour of a badge come from the same flag, so they have to change together. The
    // plastic base has no flag and is shown as included.
    const QList<Badge> items = {
        {page.tr(o.isShippingExcluded ? QStringLiteral("pdf_exc_shipping") : QStringLiteral("pdf_inc_shipping")),
         !o.isShippingExcluded},
        {page.tr(o.isAssemblyExcluded ? QStringLiteral("pdf_exc_assembly") : QStringLiteral("pdf_inc_assembly")),
         !o.isAssemblyExcluded},
        {page.tr(QStringLiteral("pdf_inc_plastic_base")), true},
    };
    y += badges(layout, page, items, {area.x(), y}, area.width());
    // An offer in TL ends with the badges; the currency notes and the gap above them add height
    // for other currencies.
    if (o.currency != QLatin1String("TL")) {
        // Slanted from the regular face: only Inter Regular and Bold are embedded.
        const PdfTextStyle note{PdfStyles::font(s.small.font.family(), 7, false), s.noteText, true};
        y += 8;
        // The rate note is optional and may be read just when it is set; the general currency note
        // below does not depend on it.
        if (page.input.exchangeRateNote) {
            y += layout.text(*page.input.exchangeRateNote, note, {area.x(), y}, area.width());
            y += 4;
        }
        y += layout.text(page.tr(QStringLiteral("pdf_currency_note")), note, {area.x(), y}, area.width());
    }
    return y - area.y();
}

qreal totalsBox(PdfLayout &layout, const PdfPageContext &page, const QRectF &area)
{
    const PdfStyles &s = page.styles;
    const Offer &o = page.input.offer;
    const QString &lang = page.language();
    qreal y = area.y();
    // Paints one label and amount row at the current y and returns its height; the caller must add
    // that to y. In an area 200 wide, inner is 184, the label gets at most 92 and the amount at
    // least 184 - 92 - 6 = 86.
    const auto line = [&](const QString &label, const QString &amount) {
        const qreal inner = area.width() - 16;
        // The amount keeps one line beside its label; a very large one is set smaller.
        const qreal labelWidth = std::min(inner / 2, layout.textWidth(label, s.body.font) + 1);
        const PdfTextStyle amountStyle = layout.fitted(amount, s.figure, inner - labelWidth - 6, true);
        // The label may wrap, so its height is measured, and the lower of the two is centred on
        // the other. A label 12 high beside an amount 16 high moves down by 2, and the row takes
        // 16 + 12 = 28.
        const qreal labelH = layout.measure([&] { return layout.text(label, s.body, {}, labelWidth); });
        const qreal amountH = layout.lineHeight(amountStyle.font);
        const qreal h = std::max(labelH, amountH);
        layout.text(label, s.body, {area.x() + 8, y + 6 + (h - labelH) / 2}, labelWidth);
        layout.text(amount, amountStyle, {area.x() + 8, y + 6 + (h - amountH) / 2}, inner, Qt::AlignRight);
        return h + 12;
    };
    // Without VAT the subtotal and VAT rows are left out, and the grand total bar then forms the
    // whole box.
    if (!o.isVatFree) {
        // The VAT is what the grand total leaves of the subtotal, both as printed.
        const OfferDocumentTotals totals = OfferDocumentTotals::of(o, page.input.vatRate);
        y += line(page.tr(QStringLiteral("pdf_subtotal")), PdfFormats::formatPrice(o.currency, lang, totals.subtotal));
        // The line runs through the middle of the 1 unit strip that the next statement reserves
        // for it.
        layout.horizontalLine(area.x(), area.right(), y + 0.5, s.line);
        y += 1;
        y += line(page.vatLabel(), PdfFormats::formatPrice(o.currency, lang, totals.vat));
    }
    // The grand total bar.
    const PdfTextStyle labelStyle = s.figure.withColor(s.primary);
    const qreal inner = area.width() - 16;
    const qreal labelWidth = layout.textWidth(page.tr(QStringLiteral("pdf_grandtotal")), labelStyle.font);
    // The grand total is never cut: beside its label it is set smaller when it must be.
    const PdfTextStyle totalStyle =
        layout.fitted(page.input.grandTotalText, s.title.withColor(s.primary), inner - labelWidth - 6, true);
    const qreal barContent = std::max(layout.lineHeight(labelStyle.font), layout.lineHeight(totalStyle.font));
    const qreal barHeight = barContent + 16;
    if (!layout.measuring()) {
        // The bar stays 1 inside the frame where it touches it. For a height of 36 it covers y + 1
        // to y + 35 without VAT, and y to y + 35 below a VAT row.
        const QRectF bar(area.x() + 1, y + (o.isVatFree ? 1 : 0), area.width() - 2,
                         barHeight - (o.isVatFree ? 2 : 1));
        QPainterPath path;
        if (o.isVatFree) {
            path.addRoundedRect(bar, 2.5, 2.5);
        } else {
            // Square on top where it meets the VAT line, rounded at the bottom with the box.
            const qreal r = 2.5;
            path.moveTo(bar.topLeft());
            path.lineTo(bar.topRight());
            path.lineTo(bar.right(), bar.bottom() - r);
            // Negative sweeps run clockwise in Qt: this arc goes from the right side to the
            // bottom, the next one from the bottom to the left side.
            path.arcTo(QRectF(bar.right() - 2 * r, bar.bottom() - 2 * r, 2 * r, 2 * r), 0, -90);
            path.lineTo(bar.left() + r, bar.bottom());
            path.arcTo(QRectF(bar.left(), bar.bottom() - 2 * r, 2 * r, 2 * r), -90, -90);
            path.closeSubpath();
        }
        layout.painter()->fillPath(path, s.grandTotalFill);
    }
    const qreal labelY = y + 8 + (barContent - layout.lineHeight(labelStyle.font)) / 2;
    const qreal totalY = y + 8 + (barContent - layout.lineHeight(totalStyle.font)) / 2;
    layout.text(page.tr(QStringLiteral("pdf_grandtotal")), labelStyle, {area.x() + 8, labelY}, labelWidth + 1);
    layout.text(page.input.grandTotalText, totalStyle, {area.x() + 8, totalY}, inner, Qt::AlignRight, 1);
    y += barHeight;
    const qreal height = y - area.y();
    // The frame is drawn last, when the height is known, and lies over the bar's edge.
    layout.box(QRectF(area.x(), area.y(), area.width(), height), QColor(), s.line, 3);
    return height;
}

} // namespace

qreal PdfSummaryBlock::paint(PdfLayout &layout, const PdfPageContext &page, QPointF topLeft, qreal width)
{
    return layout.row(topLeft, PdfLayout::ratioWidths(width, {65, 35}, 10), 10,
                      {[&](PdfLayout &l, const QRectF &a) { return fittingsColumn(l, page, a); },
                       [&](PdfLayout &l, const QRectF &a) { return totalsBox(l, page, a); }},
                      false);
}

} // namespace features::offers

/*
 * Paints the buyer's and the seller's captions as two centred columns with blank room to sign
 * beneath, and returns the height of the taller one.
 */
#include "features/offers/services/parts/technical/pdf_signatures_block.h"
#include "features/features_namespace.h"

#include <algorithm>

namespace features::offers {

namespace {

constexpr qreal kSignatureSpace = 35;
constexpr qreal kSpacer = 40;

} // namespace

qreal PdfSignaturesBlock::paint(PdfLayout &layout, const PdfPageContext &page, QPointF topLeft, qreal width)
{
    const PdfStyles &s = page.styles;
    const PdfTextStyle labelStyle = s.figure.withColor(s.signatureLabel);
    const PdfTextStyle lineStyle = s.body.withColor(s.signatureLine);
    const QList<PdfTextRun> buyer = {{page.upper(page.tr(QStringLiteral("pdf_buyer_sig"))), labelStyle},
                                     {page.tr(QStringLiteral("pdf_stamp_sig")), lineStyle}};
    QList<PdfTextRun> seller = {{page.upper(page.tr(QStringLiteral("pdf_seller_sig"))), labelStyle}};
    // Without a company name the seller's column is just its caption.
    if (!page.input.branding.companyName.isEmpty())
        seller.append({page.input.branding.companyName, lineStyle});

    // Each column is as wide as its widest line (at most a third of the row).
    const auto columnWidth = [&](const QList<PdfTextRun> &lines) {
        qreal w = 0;
        for (const PdfTextRun &line : lines)
            w = std::max(w, layout.textWidth(line.text, line.style.font));
        // In a row 500 wide the cap is (500 - 40) / 2 = 230, so two full columns and the spacer
        // still fit.
        return std::min(w + 1, (width - kSpacer) / 2);
    };
    const qreal buyerWidth = columnWidth(buyer);
    const qreal sellerWidth = columnWidth(seller);
    // The free width goes evenly around the buyer, the spacer and the seller.
    const qreal around = std::max<qreal>(0, width - buyerWidth - kSpacer - sellerWidth) / 3;
    // Half a share stays outside each column. With width 500 and columns of 120 and 100, a share
    // is 80, the buyer starts at 40 and the seller at 360, which leaves 40 on the right.
    const qreal buyerX = topLeft.x() + around / 2;
    const qreal sellerX = buyerX + buyerWidth + around + kSpacer + around;

    const auto column = [&](const QList<PdfTextRun> &lines, qreal x, qreal w) {
        qreal y = topLeft.y();
        for (const PdfTextRun &line : lines)
            y += layout.text(line.text, line.style, {x, y}, w, Qt::AlignHCenter, 2);
        // The signing room counts towards the height, so whatever follows starts below it.
        return y + kSignatureSpace - topLeft.y();
    };
    return std::max(column(buyer, buyerX, buyerWidth), column(seller, sellerX, sellerWidth));
}

} // namespace features::offers

/*
 * Paints the top block of the page and returns the height it used. It writes either the centred
 * title or a three-column row of left logo, company lines and right logo, then closes both
 * variants with the same rule and spacing. PdfLayout::row calls each cell once to measure and once
 * to paint, so a cell has to return the same height both times and draw nothing while measuring.
 */
#include "features/offers/services/parts/header/pdf_header_block.h"
#include "features/features_namespace.h"

#include <QPainter>

namespace features::offers {

namespace {

qreal logoSlot(PdfLayout &layout, const QImage &logo, const QRectF &area)
{
    // A missing logo adds no height, but its column keeps its width, so the company lines stay
    // centred on the page.
    if (logo.isNull())
        return 0;
    // Fits the logo inside 120 × 48 without distortion: 480 × 216 is limited by the height and
    // becomes about 106.7 × 48.
    const QSizeF fitted = QSizeF(logo.size()).scaled(PdfHeaderBlock::kLogoSlotWidth,
                                                     PdfHeaderBlock::kLogoSlotHeight, Qt::KeepAspectRatio);
    // The image goes straight to the painter, past the layout's own measuring checks, so the
    // measuring pass has to be excluded here.
    if (!layout.measuring()) {
        const qreal height = std::max(area.height(), fitted.height());
        const QRectF target(area.x() + (area.width() - fitted.width()) / 2,
                            area.y() + (height - fitted.height()) / 2, fitted.width(), fitted.height());
        layout.painter()->drawImage(target, logo);
    }
    return fitted.height();
}

qreal companyColumn(PdfLayout &layout, const PdfPageContext &page, const QRectF &area)
{
    const OfferPdfBrandingData &b = page.input.branding;
    const PdfStyles &s = page.styles;
    qreal y = area.y();
    if (!b.companyName.isEmpty()) {
        PdfTextStyle name{PdfStyles::font(s.title.font.family(), 8.5, true), s.darkText};
        y += layout.text(b.companyName, name, {area.x(), y}, area.width(), Qt::AlignHCenter, 2);
    }
    // A typed newline would force a line break and use up the two-line limit. As blanks, the
    // address wraps by width alone.
    const QString address = QString(b.address).replace(QLatin1String("\r\n"), QLatin1String(" "))
                                .replace(QLatin1Char('\n'), QLatin1Char(' '))
                                .replace(QLatin1Char('\r'), QLatin1Char(' '));
    if (!address.isEmpty()) {
        y += 2;
        y += layout.text(address, s.small, {area.x(), y}, area.width(), Qt::AlignHCenter, 2);
    }
    for (const QString &line : {b.phone, b.contactLine, b.taxOfficeInfo}) {
        if (!line.isEmpty())
            y += layout.text(line, s.small, {area.x(), y}, area.width(), Qt::AlignHCenter, 1);
    }
    return y - area.y();
}

} // namespace

qreal PdfHeaderBlock::paint(PdfLayout &layout, const PdfPageContext &page, QPointF topLeft, qreal width)
{
    qreal y = topLeft.y();
    // The decoded images are tested, not the bytes, so a logo that could not be read counts as
    // absent.
    const bool showTitle = page.leftLogo.isNull() && page.rightLogo.isNull()
                           && !page.input.branding.hasCompanyHeaderDetails();
    if (showTitle) {
        y += layout.text(page.tr(QStringLiteral("pdf_title")), page.styles.title.withColor(page.styles.darkText),
                         {topLeft.x(), y}, width, Qt::AlignHCenter);
    } else {
        const qreal middle = std::max<qreal>(0, width - 2 * kLogoSlotWidth);
        y += layout.row(topLeft, {kLogoSlotWidth, middle, kLogoSlotWidth}, 0,
                        {[&](PdfLayout &l, const QRectF &a) { return logoSlot(l, page.leftLogo, a); },
                         [&](PdfLayout &l, const QRectF &a) { return companyColumn(l, page, a); },
                         [&](PdfLayout &l, const QRectF &a) { return logoSlot(l, page.rightLogo, a); }});
    }
    // The rule is 2 pt thick and centred on y + 1, so it fills y to y + 2 with 8 pt of space on
    // either side, 18 pt in all.
    y += 8;
    layout.horizontalLine(topLeft.x(), topLeft.x() + width, y + 1, page.styles.primary, 2);
    y += 2 + 8;
    return y - topLeft.y();
}

} // namespace features::offers

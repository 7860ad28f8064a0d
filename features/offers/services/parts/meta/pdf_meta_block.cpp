/*
 * Paints three bordered boxes side by side and returns the height of the row. Each box function
 * stacks its lines from the top of its area and returns the height with padding, without reading
 * the area's own height, which is zero while the row measures. PdfLayout::row then calls them
 * again with the height of the tallest box, and the borders are drawn at that height. Text is
 * translated and upper-cased before it is measured, because upper-casing changes its width.
 */
#include "features/offers/services/parts/meta/pdf_meta_block.h"
#include "features/features_namespace.h"

#include "common/utils/contact_phone_number.h"

#include <algorithm>

namespace features::offers {

namespace {

constexpr qreal kPadding = 8;
// Customer texts are typed freely; a long one is cut rather than pushing the page off its sheet.
constexpr int kCustomerValueLines = 2;

qreal customerBox(PdfLayout &layout, const PdfPageContext &page, const QRectF &area)
{
    const PdfStyles &s = page.styles;
    const Offer &o = page.input.offer;
    const QList<std::pair<QString, QString>> rows = {
        {QStringLiteral("pdf_customer"), o.customerTitle},
        {QStringLiteral("pdf_address_lbl"), o.city},
        {QStringLiteral("pdf_contact"), o.contactName},
        {QStringLiteral("pdf_irtibat"), common::ContactPhoneNumber::formatForDisplay(o.contactPhone)},
    };
    // The label column is as wide as the widest label in the document's language, so the values
    // start on one vertical line.
    qreal labelWidth = 0;
    for (const auto &row : rows)
        labelWidth = std::max(labelWidth, layout.textWidth(page.upper(page.tr(row.first)), s.label.font));
    const qreal x = area.x() + kPadding;
    const qreal valueX = x + labelWidth + 8;
    // Keeps at least 10 pt for the values, so very wide labels cannot hand the wrapping a zero or
    // negative width.
    const qreal valueWidth = std::max<qreal>(10, area.right() - kPadding - valueX);
    qreal y = area.y() + kPadding;
    for (int i = 0; i < rows.size(); ++i) {
        if (i > 0)
            y += 3;
        const qreal labelHeight = layout.text(page.upper(page.tr(rows[i].first)), s.label, {x, y}, labelWidth + 1);
        const qreal valueHeight = layout.text(page.upper(rows[i].second.trimmed()), s.body, {valueX, y},
                                              valueWidth, Qt::AlignLeft, kCustomerValueLines);
        // The taller side decides: a value of two lines pushes the next row down even though its
        // label has one.
        y += std::max(labelHeight, valueHeight);
    }
    return y + kPadding - area.y();
}

qreal paymentBox(PdfLayout &layout, const PdfPageContext &page, const QRectF &area)
{
    const PdfStyles &s = page.styles;
    const qreal x = area.x() + kPadding;
    const qreal inner = area.width() - 2 * kPadding;
    qreal y = area.y() + kPadding;
    y += layout.text(page.upper(page.tr(QStringLiteral("pdf_payment"))), s.label, {x, y}, inner);
    y += 3;
    // On the A4 page this box is about 96 pt wide and 80 pt inside its padding, so the 88 pt cap
    // takes effect only in a wider row.
    y += layout.text(page.upper(page.input.offer.paymentType), s.body, {x, y}, std::min<qreal>(88, inner),
                     Qt::AlignLeft, 3);
    return y + kPadding - area.y();
}

qreal dateBox(PdfLayout &layout, const PdfPageContext &page, const QRectF &area)
{
    const PdfStyles &s = page.styles;
    const Offer &o = page.input.offer;
    const qreal x = area.x() + kPadding;
    const qreal inner = area.width() - 2 * kPadding;
    qreal y = area.y() + kPadding;
    // Label and value form one paragraph in two styles, so they are right-aligned and wrapped
    // together. y is captured by reference, so each call starts where the last one ended.
    const auto labelled = [&](const QString &key, const QString &value) {
        return layout.paragraph({{page.upper(page.tr(key)) + QLatin1Char(' '), s.label}, {value, s.body}},
                                {x, y}, inner, Qt::AlignRight, 2);
    };
    y += labelled(QStringLiteral("pdf_date"), page.input.dateText);
    y += 3;
    y += labelled(QStringLiteral("pdf_offer_no"), page.upper(o.offerNumber));
    if (o.isRevision) {
        y += 3;
        y += layout.text(PdfMetaBlock::revisedLabel(page), s.label, {x, y}, inner, Qt::AlignRight);
    }
    y += 5;
    y += layout.text(page.upper(page.tr(QStringLiteral("pdf_prepared"))), s.label, {x, y}, inner, Qt::AlignRight);
    y += layout.text(page.upper(page.input.preparedByName), s.body, {x, y}, inner, Qt::AlignRight, 2);
    return y + kPadding - area.y();
}

} // namespace

QString PdfMetaBlock::revisedLabel(const PdfPageContext &page)
{
    // The number goes in before upper-casing, which would turn the placeholder into {NUMBER} and
    // leave nothing for the replacement to match.
    QString label = page.tr(QStringLiteral("pdf_revised_label"));
    label.replace(QStringLiteral("{number}"), QString::number(page.input.offer.revisionNumber));
    return page.upper(label);
}

qreal PdfMetaBlock::paint(PdfLayout &layout, const PdfPageContext &page, QPointF topLeft, qreal width)
{
    const PdfStyles &s = page.styles;
    // Puts a border behind a box function. The function is captured by value because the returned
    // lambda outlives this call; page and s outlive the row.
    const auto boxed = [&](auto content) {
        return [&page, &s, content](PdfLayout &l, const QRectF &area) {
            l.box(area, QColor(), s.line, 3);
            return content(l, page, area);
        };
    };
    // On the 510.28 pt wide page, two gaps of 8 leave 494.28, shared out as about 287.9, 96.0 and
    // 110.4.
    return layout.row(topLeft, PdfLayout::ratioWidths(width, {3, 1, 1.15}, 8), 8,
                      {boxed(customerBox), boxed(paymentBox), boxed(dateBox)});
}

} // namespace features::offers

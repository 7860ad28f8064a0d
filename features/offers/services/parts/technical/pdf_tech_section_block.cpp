/*
 * Builds the technical part of the page as two columns, 45 to 55, with the special notes across
 * the full width below. The left column stacks the tank drawing and the assembly conditions; the
 * right one sets two tables side by side above the contract terms. Tables are lists of cell
 * functions that the layout calls with an area and that return the height they need. Boxes that
 * must fit their text are measured first, then painted, then filled with the text. The contract
 * box has a fixed height and the notes get what is left above the caller's limit, so neither can
 * push the page longer.
 */
#include "features/offers/services/parts/technical/pdf_tech_section_block.h"
#include "features/features_namespace.h"

#include "core/utils/locale_number_helper.h"
#include "features/offers/services/parts/pdf_translate.h"

#include <QPainter>
#include <QPainterPath>

namespace features::offers {

namespace {

// The returned height includes the gap of 6 under the title, so callers place their content
// straight at the new y.
qreal sectionTitle(PdfLayout &layout, const PdfPageContext &page, const QString &text, QPointF topLeft, qreal width)
{
    return layout.text(text, page.styles.figure.withColor(page.styles.primary), topLeft, width) + 6;
}

qreal isometricPanel(PdfLayout &layout, const PdfPageContext &page, const QRectF &area)
{
    const PdfStyles &s = page.styles;
    qreal y = area.y();
    y += sectionTitle(layout, page, page.tr(QStringLiteral("pdf_isometric_view")), {area.x(), y}, area.width());
    // The picture area is as high as the column is wide, so a wider column also makes the panel
    // taller.
    const QRectF square(area.x(), y, area.width(), area.width());
    if (!layout.measuring()) {
        QPainter *p = layout.painter();
        // The clip and the render hint set below would affect everything painted later, so the
        // painter's state is saved here and restored after the picture.
        p->save();
        const QRectF picture = square.adjusted(4, 4, -4, -4);
        QPainterPath clip;
        clip.addRoundedRect(picture, 3, 3);
        p->setClipPath(clip);
        p->setRenderHint(QPainter::SmoothPixmapTransform);
        // A missing drawing leaves the framed square empty, and the height stays the same.
        if (!page.drawing.isNull())
            p->drawImage(picture, page.drawing);
        p->restore();
    }
    layout.box(square, QColor(), s.line, 3);
    y += square.height() + 10;

    const qreal inner = area.width() - 12;
    // Paints the title and the three conditions from the given top and returns the height with 6
    // of padding above and below. It runs twice: once measured to size the box, then for real on
    // top of the box's fill. Both runs must take the same top and width.
    const auto conditions = [&](qreal top) {
        qreal cy = top + 6;
        cy += layout.text(page.tr(QStringLiteral("pdf_assembly_conditions")), s.label.withColor(s.conditionsTitle),
                          {area.x() + 6, cy}, inner);
        cy += 4;
        for (int i = 1; i <= 3; ++i) {
            if (i > 1)
                cy += 3;
            cy += layout.text(QStringLiteral("* ") + page.tr(QStringLiteral("pdf_assembly_condition_%1").arg(i)),
                              s.small, {area.x() + 6, cy}, inner);
        }
        return cy + 6 - top;
    };
    const qreal boxHeight = layout.measure([&] { return conditions(y); });
    layout.box(QRectF(area.x(), y, area.width(), boxHeight), s.conditionsFill, s.conditionsBorder, 3);
    conditions(y);
    y += boxHeight;
    return y - area.y();
}

// A bordered table whose rows are rows of cells; inner lines between rows and columns.
qreal linedTable(PdfLayout &layout, const PdfPageContext &page, QPointF topLeft, qreal width,
                 const QList<qreal> &widths, const QList<QList<PdfLayout::Cell>> &rows)
{
    const PdfStyles &s = page.styles;
    const auto paintRows = [&]() {
        qreal y = topLeft.y();
        // The row tops are collected so that the dividers can be drawn after all cells; a cell's
        // fill would otherwise cover them.
        QList<qreal> tops;
        for (const auto &cells : rows) {
            tops.append(y);
            y += layout.row({topLeft.x(), y}, widths, 0, cells);
        }
        // Starts at the second row, because the line above the first belongs to the frame.
        for (int i = 1; i < tops.size(); ++i)
            layout.horizontalLine(topLeft.x(), topLeft.x() + width, tops[i], s.line);
        layout.columnLines(topLeft.x(), widths, topLeft.y(), y, s.line);
        return y - topLeft.y();
    };
    return layout.framedTable(topLeft, width, s.line, paintRows);
}

// A cell of centred lines, vertically centred in its row.
PdfLayout::Cell centredCell(QList<PdfTextRun> lines, qreal padding, qreal spacing = 0, QColor fill = QColor())
{
    // The lines and settings are captured by value, since the cell is called after this function
    // has returned.
    return [lines, padding, spacing, fill](PdfLayout &l, const QRectF &a) {
        const qreal inner = a.width() - 2 * padding;
        const auto paintLines = [&](qreal top) {
            qreal y = top;
            for (int i = 0; i < lines.size(); ++i) {
                if (i > 0)
                    y += spacing;
                // Narrow columns: a head wraps between its words, never inside one.
                y += l.text(lines[i].text, l.fitted(lines[i].text, lines[i].style, inner, false), {a.x() + padding, y},
                            inner, Qt::AlignHCenter);
            }
            return y - top;
        };
        const qreal content = l.measure([&] { return paintLines(0); });
        // The fill goes under the text, and the default invalid colour means no fill.
        if (fill.isValid())
            l.fill(a, fill);
        // An area without height means the row's height is not known yet, so the text starts at
        // the padding. In a row 40 high, content of 20 starts 10 below the top.
        const qreal top = a.height() > 0 ? a.y() + (a.height() - content) / 2 : a.y() + padding;
        paintLines(top);
        // Returns the height the cell needs, not the one it was given: content of 20 with padding
        // 4 gives 28, even in a row of 40.
        return content + 2 * padding;
    };
}

qreal dimensionsTable(PdfLayout &layout, const PdfPageContext &page, const QRectF &area)
{
    const PdfStyles &s = page.styles;
    const PdfDocumentInput &in = page.input;
    qreal y = area.y();
    y += sectionTitle(layout, page, page.tr(QStringLiteral("pdf_tank_properties")), {area.x(), y}, area.width());
    constexpr qreal kPad = 4;
    const QString m = QStringLiteral(" m");
    QList<QList<PdfLayout::Cell>> rows;
    // The head row has three cells, and each row below must have three as well, to match the three
    // width ratios passed to the table.
    rows.append({centredCell({{page.tr(QStringLiteral("pdf_volume_label")), s.label.withColor(s.primary)},
                              {in.volumeText, s.figure.withColor(s.primary)}},
                             kPad, 4, s.volumeCellFill),
                 centredCell({{page.tr(QStringLiteral("pdf_tank_dimensions")), s.label}}, kPad),
                 centredCell({{page.tr(QStringLiteral("pdf_min_assembly_area_dims")), s.label}}, kPad)});
    // Each entry pairs a label key with the tank's own measure and the measure of the area needed
    // for assembly. The texts arrive formatted; just the unit is added.
    const QList<std::tuple<QString, QString, QString>> dims = {
        {QStringLiteral("pdf_length_b"), in.lengthText, in.areaLengthText},
        {QStringLiteral("pdf_width_a"), in.widthText, in.areaWidthText},
        {QStringLiteral("pdf_height_h"), in.heightText, in.areaHeightText},
    };
    for (const auto &[key, tank, areaText] : dims) {
        rows.append({centredCell({{page.tr(key), s.body}}, kPad), centredCell({{tank + m, s.label}}, kPad),
                     centredCell({{areaText + m, s.label}}, kPad)});
    }
    y += linedTable(layout, page, {area.x(), y}, area.width(),
                    PdfLayout::ratioWidths(area.width(), {5, 3.25, 3.25}), rows);
    return y - area.y();
}

qreal sheetMaterialsTable(PdfLayout &layout, const PdfPageContext &page, const QRectF &area)
{
    const PdfStyles &s = page.styles;
    const PdfDocumentInput &in = page.input;
    qreal y = area.y();
    y += sectionTitle(layout, page, page.tr(QStringLiteral("pdf_sheet_mat")), {area.x(), y}, area.width());
    const auto mm = [&](double value) -> QString {
        return core::LocaleNumberHelper::format(page.language(), value, 1) + QStringLiteral(" mm");
    };
    QList<std::pair<QString, double>> entries;
    entries.append({page.tr(QStringLiteral("pdf_roof")), in.roofMm});
    // Top layer first, as the tank is read from the roof down.
    for (qsizetype layer = in.layerMm.size(); layer >= 1; --layer) {
        QString label = page.tr(QStringLiteral("pdf_tier_name"));
        label.replace(QStringLiteral("{tier}"), QString::number(layer));
        entries.append({label, in.layerMm[layer - 1]});
    }
    entries.append({page.tr(QStringLiteral("pdf_floor")), in.baseMm});
    QList<QList<PdfLayout::Cell>> rows;
    for (const auto &[label, value] : entries)
        rows.append({centredCell({{label, s.body}}, 4), centredCell({{mm(value), s.label}}, 4)});
    y += linedTable(layout, page, {area.x(), y}, area.width(), PdfLayout::ratioWidths(area.width(), {5, 3.5}),
                    rows);
    return y - area.y();
}

// Paints the articles one after another into a box of fixed height and returns the height of title
// and box, however much text was placed.
qreal contractTerms(PdfLayout &layout, const PdfPageContext &page, QPointF topLeft, qreal width)
{
    const PdfStyles &s = page.styles;
    qreal y = topLeft.y();
    y += sectionTitle(layout, page, pdfTranslateUpper(page.language()), topLeft, width);
    const QRectF box(topLeft.x(), y, width, PdfTechSectionBlock::kContractBoxHeight);
    layout.box(box, s.lightFill, s.line, 3);

    QString m3 = page.tr(QStringLiteral("pdf_m3_text"));
    // The date and the city are put in before the text is measured, as they change where its lines
    // break.
    m3.replace(QStringLiteral("{date}"), page.input.dateText);
    m3.replace(QStringLiteral("{city}"), page.input.branding.jurisdictionCity);
    const QList<std::pair<QString, QString>> articles = {
        {page.tr(QStringLiteral("pdf_m1_title")), PdfTechSectionBlock::m1Text(page)},
        {page.tr(QStringLiteral("pdf_m2_title")), page.tr(QStringLiteral("pdf_m2_text"))},
        {page.tr(QStringLiteral("pdf_m3_title")), m3},
    };
    // The box has a fixed height; a translation that runs longer is cut, never drawn outside.
    const qreal inner = width - 16;
    // Text keeps 6 clear of the box's edges. A box starting at 300 ends at 485.5, so text may run
    // from 306 to 479.5.
    const qreal bottom = box.bottom() - 6;
    qreal cy = box.y() + 6;
    for (int i = 0; i < articles.size(); ++i) {
        if (i > 0)
            cy += 4;
        // The title is measured before it is painted; one that would cross the bottom ends the
        // loop, and later articles are not tried.
        const qreal titleHeight = layout.measure([&] { return layout.text(articles[i].first, s.figure, {}, inner, Qt::AlignLeft, 1); });
        if (cy + titleHeight > bottom)
            break;
        cy += layout.text(articles[i].first, s.figure, {box.x() + 8, cy}, inner, Qt::AlignLeft, 1);
        const QList<PdfTextRun> text = {{articles[i].second, s.body}};
        // The room is taken after the title has moved cy, and the line count then limits the
        // paragraph to it.
        const int lines = layout.linesThatFit(text, inner, bottom - cy);
        if (lines == 0)
            break;
        cy += layout.paragraph(text, {box.x() + 8, cy}, inner, Qt::AlignLeft, lines);
    }
    y += box.height();
    return y - topLeft.y();
}

} // namespace

// Picks the sentence by shipping, inserts the grand total, takes out the VAT wording for a
// VAT-free offer and finally replaces the fixed payment phrase. The replacements match exact,
// case-sensitive pieces of the translations, so a changed translation must keep these pieces or
// the list here must follow it.
QString PdfTechSectionBlock::m1Text(const PdfPageContext &page)
{
    const Offer &o = page.input.offer;
    QString text = page.tr(o.isShippingExcluded ? QStringLiteral("pdf_m1_text_ex_shipping")
                                                : QStringLiteral("pdf_m1_text"));
    text.replace(QStringLiteral("{grandTotal}"), page.input.grandTotalText);
    if (o.isVatFree) {
        // The form with a trailing space comes before the bare one, so "total including VAT is
        // due" becomes "total is due" without a double space.
        for (const char *phrase : {"KDV dahil ", "including VAT ", "including VAT", " inkl. MwSt.", "inkl. MwSt. "})
            text.remove(QString::fromUtf8(phrase));
    }
    const QString &lang = page.language();
    // German and English put the payment type last, as in "in the form of Cash". Any other
    // language takes the Turkish word order, with the payment type first.
    QString phrase;
    if (lang == QLatin1String("de"))
        phrase = QStringLiteral("in Form von ") + o.paymentType;
    else if (lang == QLatin1String("en"))
        phrase = QStringLiteral("in the form of ") + o.paymentType;
    else
        phrase = o.paymentType + QStringLiteral(" şeklinde");
    // All three languages are tried whatever the page's language is; a phrase that does not occur
    // changes nothing.
    for (const char *fixed : {"SİPARİŞTE PEŞİN OLARAK", "IN ADVANCE UPON ORDER", "BEI BESTELLUNG IM VORAUS"})
        text.replace(QString::fromUtf8(fixed), phrase);
    return text;
}

qreal PdfTechSectionBlock::paint(PdfLayout &layout, const PdfPageContext &page, QPointF topLeft, qreal width,
                                 qreal bottomLimit)
{
    const PdfStyles &s = page.styles;
    const QList<qreal> halves = PdfLayout::ratioWidths(width, {45, 55}, 15);
    qreal y = topLeft.y();
    y += layout.row(topLeft, halves, 15,
                    {[&](PdfLayout &l, const QRectF &a) { return isometricPanel(l, page, a); },
                     [&](PdfLayout &l, const QRectF &a) {
                         // The right column is a row of its own. Its height plus a gap of 10 gives
                         // the top of the contract terms, so they begin below the taller table.
                         qreal h = l.row(a.topLeft(), PdfLayout::ratioWidths(a.width(), {58, 42}, 10), 10,
                                         {[&](PdfLayout &l2, const QRectF &a2) { return dimensionsTable(l2, page, a2); },
                                          [&](PdfLayout &l2, const QRectF &a2) { return sheetMaterialsTable(l2, page, a2); }},
                                         false);
                         h += 10;
                         h += contractTerms(l, page, {a.x(), a.y() + h}, a.width());
                         return h;
                     }},
                    false);

    // Notes made of spaces or line breaks count as empty and draw no box.
    const QString notes = page.input.offer.specialNotes.trimmed();
    if (notes.isEmpty())
        return y - topLeft.y();
    const QList<PdfTextRun> runs = {
        {page.tr(QStringLiteral("pdf_special_note_prefix")) + QLatin1Char(' '), s.label.withColor(s.primary)},
        {notes, s.small},
    };
    constexpr qreal kPad = 6;
    const qreal inner = width - 2 * kPad;
    const qreal boxTop = y + 10;
    // The padding is taken off before lines are counted. With the box at 610 and the limit at 700,
    // 700 - 610 - 12 = 78 is left for text.
    const int lines = layout.linesThatFit(runs, inner, bottomLimit - boxTop - 2 * kPad);
    if (lines == 0)
        return y - topLeft.y();
    // Measured with the same runs, width and line limit as the painting below, so the box closes
    // exactly around the text.
    const qreal textHeight = layout.measure([&] { return layout.paragraph(runs, {}, inner, Qt::AlignLeft, lines); });
    layout.box(QRectF(topLeft.x(), boxTop, width, textHeight + 2 * kPad), s.lightFill, s.line, 3);
    layout.paragraph(runs, {topLeft.x() + kPad, boxTop + kPad}, inner, Qt::AlignLeft, lines);
    y = boxTop + textHeight + 2 * kPad;
    return y - topLeft.y();
}

} // namespace features::offers

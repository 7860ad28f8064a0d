/*
 * Lays out and writes the workshop PDF of an order. build() checks the fonts and the drawing, then
 * places the header, cards and tank figures across the full width, followed by two independent
 * columns: drawing, steel table and notes on the left, seal, tension and accessory tables on the
 * right. Document's methods return the height they used and run both for measuring and for
 * painting, so their spacing must not depend on the pass. Tables are handed to the page flow as
 * sections of measured rows, and nothing reaches the page until flow.paint() runs.
 */
#include "features/orders/documents/parts/order_workshop_pdf_document.h"
#include "features/features_namespace.h"

#include "core/localization/label_translation.h"
#include "core/utils/state_error.h"
#include "features/orders/documents/parts/order_pdf_styles.h"
#include "features/offers/services/parts/pdf_font_registry.h"
#include "features/offers/services/parts/pdf_page_flow.h"
#include "features/offers/services/parts/pdf_styles.h"
#include "features/offers/services/parts/pdf_translate.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace features::orders {

namespace workshop_document {

using offers::PdfLayout;
using offers::PdfPageFlow;
using offers::PdfTextStyle;

// The colours are initialised with the object itself, so create() can already use s.ink and the
// others while it fills in the text styles. Those have no useful value until create() has run.
struct Styles {
    QColor ink = OrderPdfColors::ink();
    QColor muted = OrderPdfColors::muted();
    QColor black = OrderPdfColors::black();
    QColor cardFill = OrderPdfColors::cardFill();
    QColor lightFill = OrderPdfColors::lightFill();
    QColor rule = OrderPdfColors::rule();
    PdfTextStyle materialTitle;
    PdfTextStyle documentTitle;
    PdfTextStyle workOrderNumber;
    PdfTextStyle figureEmphasis;
    PdfTextStyle cardTitle;
    PdfTextStyle sectionTitle;
    PdfTextStyle tableHeader;
    PdfTextStyle body;
    PdfTextStyle caption;
    PdfTextStyle value;

    static Styles create(const QString &regular, const QString &bold)
    {
        using offers::PdfStyles;
        Styles s;
        s.materialTitle = {PdfStyles::font(bold, 10, true), s.muted};
        s.documentTitle = {PdfStyles::font(bold, 15, true), s.black};
        s.workOrderNumber = {PdfStyles::font(bold, 22, true), s.black};
        s.figureEmphasis = {PdfStyles::font(bold, 14, true), s.ink};
        s.cardTitle = {PdfStyles::font(bold, 8, true), s.ink};
        s.sectionTitle = {PdfStyles::font(bold, 9, true), s.ink};
        s.tableHeader = {PdfStyles::font(bold, 7, true), s.ink};
        s.body = {PdfStyles::font(regular, 7.5, false), s.ink};
        s.caption = {PdfStyles::font(regular, 7, false), s.muted};
        s.value = {PdfStyles::font(bold, 8, true), s.ink};
        return s;
    }
};

// Lengths are in points, because writeOrderPdfDocument() sets the writer to 72 dpi.
constexpr qreal kBlockGap = 6;
constexpr qreal kColumnGap = 8;
constexpr qreal kLogoWidth = 112;
constexpr qreal kWorkOrderBoxWidth = 118;
constexpr qreal kIsometricHeight = 250;
constexpr qreal kPad = 6;
constexpr qreal kCellPadY = 3;
constexpr qreal kCellPadX = 5;

// One table column: its header key, relative width, and how its cells read and look.
struct Column {
    QString headerKey;
    qreal ratio;
    // Points into the Styles of the Document that built the table, so a Column must not outlive
    // that Document. It is read for data rows only; the header row uses s.tableHeader.
    const PdfTextStyle *style;
};

// Keeps the input, styles and decoded images for one build. Tables hold pointers into its styles
// and closures that use it, so it has to stay at one address until painting is finished.
class Document {
public:
    Document(const OrderWorkshopPdfInput &input, Styles styles)
        : in(input),
          lay(input.layout),
          s(std::move(styles)),
          drawing(input.isometricDrawing),
          leftLogo(decodeOrderPdfLogo(input.branding.leftLogo)),
          rightLogo(decodeOrderPdfLogo(input.branding.rightLogo)),
          material(OrderWorkshopPdfDocument::materialColor(input.isStainless))
    {
    }

    QString tr(const QString &key) const { return offers::pdfTranslate(key, in.languageCode); }
    QString upper(const QString &text) const { return core::LabelTranslation::toUpperLocale(text, in.languageCode); }

    // The lines are stacked in a box of fixed width, and the height follows from them. Without a
    // revision line the box is shorter, and the space given to the logos beside it shrinks as
    // well, since they are fitted to its height.
    qreal workOrderBox(PdfLayout &l, QPointF at) const
    {
        const qreal inner = kWorkOrderBoxWidth - 2 * kPad;
        auto content = [&](QPointF p) {
            qreal y = p.y();
            // The number alone: the revision has its own line below, as on the accounting
            // document, and is not said twice.
            y += l.text(lay.workOrderNumberBare, s.workOrderNumber, {p.x(), y}, inner, Qt::AlignRight);
            if (in.activeRevisionNumber >= 1) {
                QString revised = tr(QStringLiteral("pdf_revised_label"));
                // The placeholder is filled before upper() is applied, because an upper-cased
                // "{NUMBER}" would no longer match.
                revised.replace(QStringLiteral("{number}"), QString::number(in.activeRevisionNumber));
                y += 2;
                y += l.text(upper(revised), s.value, {p.x(), y}, inner, Qt::AlignRight);
            }
            y += 4;
            y += l.text(lay.dateLabel + QStringLiteral(": ") + lay.dateValue, s.caption, {p.x(), y}, inner, Qt::AlignRight);
            return y - p.y();
        };
        return drawOrderPdfBox(l, at, kWorkOrderBoxWidth, kPad, s.cardFill, s.ink, content);
    }

    qreal header(PdfLayout &l, QPointF at, qreal width) const
    {
        OrderPdfHeaderRow row;
        row.leftLogo = leftLogo;
        row.rightLogo = rightLogo;
        row.logoWidth = kLogoWidth;
        row.workOrderBoxWidth = kWorkOrderBoxWidth;
        row.workOrderBox = [this](PdfLayout &pl, QPointF p) { return workOrderBox(pl, p); };
        row.title = [&](QPointF p, qreal w) {
            qreal y = p.y();
            // The tank's material is printed above the document title in its own colour, red for
            // stainless and dark blue for galvanized. withColor() supplies a recoloured style for
            // this one line.
            y += l.text(lay.documentTitleMaterial, s.materialTitle.withColor(material), {p.x(), y}, w);
            y += 2;
            y += l.text(lay.documentTitlePrimary, s.documentTitle, {p.x(), y}, w);
            return y - p.y();
        };
        row.rule = s.ink;
        return drawOrderPdfHeaderRow(l, at, width, row);
    }

    // Draws the title and a rule, then lets the callback continue below within the inner width.
    // The callback's height must end at its last line without trailing spacing, because nothing is
    // taken off here.
    qreal card(PdfLayout &l, QPointF at, qreal width, const QString &title,
               const std::function<qreal(QPointF, qreal)> &content, qreal minHeight = 0) const
    {
        const qreal inner = width - 2 * kPad;
        auto all = [&](QPointF p) {
            qreal y = p.y();
            y += l.text(title, s.cardTitle, {p.x(), y}, inner);
            y += 2;
            l.horizontalLine(p.x(), p.x() + inner, y, s.rule, 0.5);
            y += 6;
            y += content({p.x(), y}, inner);
            return y - p.y();
        };
        return drawOrderPdfBox(l, at, width, kPad, s.cardFill, s.rule, all, minHeight);
    }

    // Stacks a small label over its value, both across the full width given, and counts the 1
    // point between them in the height.
    qreal field(PdfLayout &l, QPointF at, qreal width, const QString &label, const QString &value) const
    {
        qreal y = at.y();
        y += l.text(label, s.caption, {at.x(), y}, width);
        y += 1;
        y += l.text(value, s.value, {at.x(), y}, width);
        return y - at.y();
    }

    // Splits the width 45 to 55 with a 4 point gap taken from the value's side. In a width of 200
    // the label has 90, and the value starts at 94 and is 106 wide, so its right edge lands on
    // 200.
    qreal keyValue(PdfLayout &l, QPointF at, qreal width, const QString &label, const QString &value,
                   bool emphasizeValue = false, bool mono = false) const
    {
        // mono does not choose a fixed-width face: it selects the same bold value style as
        // emphasizeValue.
        const PdfTextStyle &style = emphasizeValue || mono ? s.value : s.body;
        const qreal hl = l.text(label, s.caption, at, width * 0.45);
        const qreal hv = l.text(value, style, {at.x() + width * 0.45 + 4, at.y()}, width * 0.55 - 4, Qt::AlignRight);
        return std::max(hl, hv);
    }

    // Both cards are measured without a minimum height and then drawn with the larger of the two
    // results, so their frames end on the same line even when a long address wraps in one of them.
    qreal metaCards(PdfLayout &l, QPointF at, qreal width) const
    {
        const QList<qreal> widths = PdfLayout::ratioWidths(width, {7, 5}, kColumnGap);
        auto customer = [&](QPointF p, qreal w) {
            // Two equal halves with 8 points between them: a width of 100 gives fields 46 wide,
            // the second one starting at 54.
            const qreal half = (w - 8) / 2;
            // Draws two fields side by side and returns the taller height, so the next pair starts
            // clear of both.
            auto pair = [&](qreal y, const QString &l1, const QString &v1, const QString &l2, const QString &v2) {
                return std::max(field(l, {p.x(), y}, half, l1, v1), field(l, {p.x() + half + 8, y}, half, l2, v2));
            };
            qreal y = p.y();
            y += pair(y, lay.customerLabel, lay.customerValue, lay.contactLabel, lay.contactValue);
            y += 4;
            y += pair(y, lay.addressLabel, lay.addressValue, lay.phoneLabel, lay.phoneValue);
            return y - p.y();
        };
        auto quote = [&](QPointF p, qreal w) {
            qreal y = p.y();
            y += keyValue(l, {p.x(), y}, w, lay.offerNumberLabel, lay.offerNumberValue, false, true);
            y += 3;
            y += keyValue(l, {p.x(), y}, w, lay.offerDateLabel, lay.offerDateValue);
            y += 4;
            l.horizontalLine(p.x(), p.x() + w, y, s.rule, 0.5);
            y += 4;
            y += keyValue(l, {p.x(), y}, w, lay.preparedByLabel, lay.preparedByValue, true);
            return y - p.y();
        };
        const QString customerTitle = tr(QStringLiteral("order_workshop_pdf_customer_section"));
        const QString quoteTitle = tr(QStringLiteral("order_workshop_pdf_quote_order_section"));
        const qreal height = std::max(l.measure([&] { return card(l, {0, 0}, widths[0], customerTitle, customer); }),
                                      l.measure([&] { return card(l, {0, 0}, widths[1], quoteTitle, quote); }));
        // Skipped while measuring, when only the common height is wanted.
        if (!l.measuring()) {
            card(l, at, widths[0], customerTitle, customer, height);
            card(l, {at.x() + widths[0] + kColumnGap, at.y()}, widths[1], quoteTitle, quote, height);
        }
        return height;
    }

    // Draws its own frame instead of using drawOrderPdfBox(), because it centres the content
    // vertically and needs a heavier border for the emphasized figure. The shared box would keep
    // the content at the top.
    qreal figureCard(PdfLayout &l, QPointF at, qreal width, const QString &label, const QString &value, bool emphasize,
                   qreal minHeight = 0) const
    {
        const qreal inner = width - 2 * kPad;
        const Qt::Alignment align = emphasize ? Qt::AlignHCenter : Qt::AlignLeft;
        auto content = [&](QPointF p) {
            qreal y = p.y();
            y += l.text(upper(label), s.cardTitle.withColor(s.muted), {p.x(), y}, inner, align);
            y += 2;
            y += l.text(value, emphasize ? s.figureEmphasis : s.value, {p.x(), y}, inner, align);
            return y - p.y();
        };
        const qreal height = std::max(minHeight, l.measure([&] { return content({0, 0}); }) + 2 * kPad);
        if (!l.measuring()) {
            const qreal border = emphasize ? 1.0 : 0.5;
            const QRectF rect(at.x(), at.y(), width, height);
            l.fill(rect, s.cardFill);
            QPainter *p = l.painter();
            // The pen and brush are changed directly on the painter, so its state is saved and
            // restored to keep these settings out of later drawing.
            p->save();
            p->setPen(QPen(emphasize ? s.ink : s.rule, border));
            p->setBrush(Qt::NoBrush);
            // A stroke is centred on its path. Moving the path in by half the pen width, 0.5 for a
            // 1 point border, keeps the whole line inside the card's rectangle.
            p->drawRoundedRect(rect.adjusted(border / 2, border / 2, -border / 2, -border / 2), 3, 3);
            p->restore();
            const qreal contentHeight = l.measure([&] { return content({0, 0}); });
            // In a card 50 high, content 30 high starts 10 points down. The height is at least the
            // content plus 2 * kPad, so the offset is never less than kPad.
            content({at.x() + kPad, at.y() + (height - contentHeight) / 2});
        }
        return height;
    }

    // Three cards of equal width. The first loop finds the tallest natural height, and the second
    // draws them all with that height as the minimum.
    qreal tankFiguresRow(PdfLayout &l, QPointF at, qreal width) const
    {
        const QList<qreal> widths = PdfLayout::ratioWidths(width, {1, 1, 1}, 6);
        struct TankFigure {
            QString label, value;
            bool emphasize;
        };
        const QList<TankFigure> figures{{lay.volumeLabel, lay.volumeValue, true},
                                {lay.dimensionsLabel, lay.dimensionsValue, false},
                                {lay.totalSteelWeightLabel, lay.totalSteelWeightValue, false}};
        qreal height = 0;
        for (int i = 0; i < figures.size(); ++i)
            height = std::max(height, l.measure([&] {
                                  return figureCard(l, {0, 0}, widths[i], figures[i].label, figures[i].value, figures[i].emphasize);
                              }));
        if (!l.measuring()) {
            qreal x = at.x();
            for (int i = 0; i < figures.size(); ++i) {
                figureCard(l, {x, at.y()}, widths[i], figures[i].label, figures[i].value, figures[i].emphasize, height);
                // The 6 must match the gap given to ratioWidths() above, or the last card would
                // not end at the row's right edge.
                x += widths[i] + 6;
            }
        }
        return height;
    }

    // Fills the area it is given and returns no height; build() reserves kIsometricHeight for it.
    void isometricPanel(PdfLayout &l, const QRectF &area) const
    {
        drawOrderPdfIsometricPanel(l, area, drawing,
                                   {tr(QStringLiteral("pdf_isometric_view")),
                                    tr(QStringLiteral("order_workshop_pdf_isometric_axes_hint")), s.cardTitle, s.caption, s.rule, kPad});
    }

    // The header bar of notes and tables: title left, hint right.
    qreal headerBar(PdfLayout &l, QPointF at, qreal width, const QString &title, const PdfTextStyle &titleStyle,
                    const QString &hint) const
    {
        // A title with a hint takes at most 60% of this width. In a column of 265.64 the inner
        // width is 253.64, so a long title wraps at about 152 points and the hint keeps the rest.
        // Without a hint the title may use the full inner width.
        const qreal inner = width - 2 * kPad;
        // The title keeps its one line where it can; the hint takes the rest of the width.
        const qreal titleWidth = hint.isEmpty() ? inner : std::min(inner * 0.6, l.textWidth(title, titleStyle.font) + 1);
        // Measured from the inner left edge, so the painting code below adds kPad to it while the
        // width calculation does not.
        const qreal hintLeft = titleWidth + 8;
        // The title and the hint may each wrap, and the taller one sets the bar's height. An empty
        // hint counts as zero and is not drawn either.
        const qreal textHeight = l.measure([&] {
            return std::max(l.text(title, titleStyle, {0, 0}, titleWidth),
                            hint.isEmpty() ? 0.0 : l.text(hint, s.caption, {0, 0}, inner - hintLeft, Qt::AlignRight));
        });
        // Adds 5 points above and below the text, so a text height of 11 gives a bar of 21.
        const qreal height = textHeight + 2 * 5;
        if (!l.measuring()) {
            l.fill(QRectF(at.x() + 0.5, at.y() + 0.5, width - 1, height - 0.5), s.lightFill);
            l.text(title, titleStyle, {at.x() + kPad, at.y() + 5}, titleWidth);
            if (!hint.isEmpty())
                l.text(hint, s.caption, {at.x() + kPad + hintLeft, at.y() + 5 + 1}, inner - hintLeft, Qt::AlignRight);
            l.horizontalLine(at.x(), at.x() + width, at.y() + height, s.rule, 0.5);
        }
        return height;
    }

    // Holds the printed notes, if there are any, above three empty ruled lines. build() places it
    // as one block of a single measured height, unlike the tables, which hand over their rows
    // separately.
    qreal notesCard(PdfLayout &l, QPointF at, qreal width) const
    {
        const qreal inner = width - 2 * kPad;
        auto content = [&](QPointF p) {
            qreal y = p.y();
            // The bar gets the card's full width, not the inner width, so that it reaches both
            // edges of the frame.
            y += headerBar(l, {p.x(), y}, width, lay.specialNotesLabel, s.cardTitle,
                           tr(QStringLiteral("order_workshop_pdf_special_notes_hint")));
            // Notes that are missing or contain only white space add neither text nor spacing. The
            // ruled lines are drawn in either case.
            if (lay.specialNotesValue && !lay.specialNotesValue->trimmed().isEmpty()) {
                y += 6;
                y += l.text(*lay.specialNotesValue, s.body, {p.x() + kPad, y}, inner);
            }
            y += 6;
            // Each line sits 14 points below its start, with 4 more between lines: 3 * 14 + 2 * 4
            // = 50 points. With no notes, the card is the header bar plus 6 + 50 + 6 = 62 points
            // high.
            for (int line = 0; line < 3; ++line) {
                if (line > 0)
                    y += 4;
                y += 14;
                l.horizontalLine(p.x() + kPad, p.x() + kPad + inner, y, s.rule, 0.5);
            }
            return y - p.y() + kPad;
        };
        const qreal height = l.measure([&] { return content({0, 0}); });
        if (!l.measuring()) {
            // The order matters: the paper fill goes first so that it does not cover the text, and
            // the outline last so that the header bar's fill does not paint over it.
            l.fill(QRectF(at.x(), at.y(), width, height), OrderPdfColors::paper());
            content(at);
            l.box(QRectF(at.x(), at.y(), width, height), QColor(), s.rule, 3);
        }
        return height;
    }

    // Cells of one table row; `header` paints the column headers.
    qreal tableRow(PdfLayout &l, QPointF at, qreal width, const QList<Column> &columns, const QStringList &cells,
                   bool header) const
    {
        QList<qreal> ratios;
        for (const Column &c : columns)
            ratios << c.ratio;
        // The side padding is taken off before the columns are shared out. The gap of 4 is
        // repeated in the x step below, and the two must stay equal.
        const QList<qreal> widths = PdfLayout::ratioWidths(width - 2 * kCellPadX, ratios, 4);
        qreal x = at.x() + kCellPadX;
        qreal height = 0;
        for (int i = 0; i < columns.size(); ++i) {
            // A column head never breaks inside its word ("Thicknes/s" in a narrow column): its
            // font goes just small enough for the word to fit.
            const PdfTextStyle style = header ? l.fitted(cells.value(i), s.tableHeader, widths[i], false) : *columns[i].style;
            const Qt::Alignment align = i == 0 ? Qt::AlignLeft : Qt::AlignRight;
            // cells.value(i) gives an empty string when a row has fewer cells than there are
            // columns, so a short row prints blanks instead of reading out of range. The tallest
            // cell sets the row height.
            height = std::max(height, l.text(cells.value(i), style, {x, at.y() + kCellPadY}, widths[i], align));
            x += widths[i] + 4;
        }
        return height + 2 * kCellPadY;
    }

    // Describes a table for the page flow without painting it. The header and each row are
    // measured now at the full table width, and the closures later repeat the same calls with the
    // area they receive. That area must have the same width, or wrapped cells would no longer fit
    // the reserved heights.
    PdfPageFlow::Section table(PdfLayout &l, qreal width, const QString &title, const std::optional<QColor> &titleColor,
                               const QString &subtitle, const QList<Column> &columns,
                               const QList<QStringList> &rows) const
    {
        PdfPageFlow::Section section;
        QStringList headers;
        for (const Column &c : columns)
            headers << tr(c.headerKey);
        // A table without a title colour keeps the ink colour of the section style; the steel
        // table passes the material colour.
        const PdfTextStyle titleStyle = titleColor ? s.sectionTitle.withColor(*titleColor) : s.sectionTitle;
        const qreal bar = l.measure([&] { return headerBar(l, {0, 0}, width, title, titleStyle, subtitle); });
        const qreal headerRow = l.measure([&] { return tableRow(l, {0, 0}, width, columns, headers, true); });
        section.headerHeight = bar + headerRow;
        // Everything but this Document is captured by value, because the closure runs from
        // flow.paint() after the locals are gone. The copied columns still point to the Document's
        // text styles.
        section.paintHeader = [this, bar, headerRow, title, titleStyle, subtitle, columns, headers](PdfLayout &pl,
                                                                                                   const QRectF &area) {
            headerBar(pl, area.topLeft(), area.width(), title, titleStyle, subtitle);
            const QRectF rowArea(area.left() + 0.5, area.top() + bar, area.width() - 1, headerRow);
            pl.fill(rowArea, s.lightFill);
            tableRow(pl, {area.left(), area.top() + bar}, area.width(), columns, headers, true);
            pl.horizontalLine(area.left(), area.right(), area.top() + bar + headerRow, s.rule, 0.5);
        };
        // The order of rowHeights must match that of rows, since paintRow uses the flow's index to
        // look up the cells.
        for (const QStringList &row : rows)
            section.rowHeights << l.measure([&] { return tableRow(l, {0, 0}, width, columns, row, false); });
        section.paintRow = [this, columns, rows](PdfLayout &pl, int index, const QRectF &area) {
            // The second, fourth, … data rows are striped.
            if (index % 2 == 1)
                pl.fill(QRectF(area.left() + 0.5, area.top(), area.width() - 1, area.height()), s.lightFill);
            tableRow(pl, area.topLeft(), area.width(), columns, rows[index], false);
            // The last row gets no rule of its own, because the table's outline already closes it.
            if (index + 1 < rows.size())
                pl.horizontalLine(area.left(), area.right(), area.bottom(), s.rule, 0.5);
        };
        section.paintBackground = [](PdfLayout &pl, const QRectF &area) { pl.fill(area, OrderPdfColors::paper()); };
        section.paintBorder = [this](PdfLayout &pl, const QRectF &area) { pl.box(area, QColor(), s.rule, 3); };
        return section;
    }

    PdfPageFlow::Section steelTable(PdfLayout &l, qreal width) const
    {
        QList<QStringList> rows;
        // The cells must be in the order of the columns listed below, as they are matched by
        // position alone.
        for (const OrderWorkshopPdfSteelRow &r : lay.steelRows)
            rows << QStringList{r.label, r.thickness, r.quantity, r.unit};
        return table(l, width, tr(lay.steelSectionKey), material,
                     tr(QStringLiteral("order_workshop_pdf_steel_section_subtitle")),
                     {{QStringLiteral("order_workshop_pdf_col_material"), 2.6, &s.body},
                      {QStringLiteral("order_workshop_pdf_col_thickness"), 0.7, &s.body},
                      {QStringLiteral("order_workshop_pdf_col_quantity"), 1.0, &s.value},
                      {QStringLiteral("order_workshop_pdf_col_unit"), 0.8, &s.caption}},
                     rows);
    }

    // Uses the same row type as the steel table but leaves the thickness out. Its material ratio
    // of 3.3 equals the steel table's 2.6 + 0.7, so the ratios of both tables add up to 5.1 and
    // the freed share goes to the label.
    PdfPageFlow::Section tensionTable(PdfLayout &l, qreal width) const
    {
        QList<QStringList> rows;
        for (const OrderWorkshopPdfSteelRow &r : lay.tensionRows)
            rows << QStringList{r.label, r.quantity, r.unit};
        // With no title colour and an empty subtitle, the title stays in ink and the header bar
        // has no hint.
        return table(l, width, tr(QStringLiteral("order_workshop_pdf_section_tension")), std::nullopt, QString(),
                     {{QStringLiteral("order_workshop_pdf_col_material"), 3.3, &s.body},
                      {QStringLiteral("order_workshop_pdf_col_quantity"), 1.0, &s.value},
                      {QStringLiteral("order_workshop_pdf_col_unit"), 0.8, &s.caption}},
                     rows);
    }

    // Serves both the seal and the accessory table, which differ only in their title key and
    // source rows.
    PdfPageFlow::Section accessoryTable(PdfLayout &l, qreal width, const QString &titleKey,
                                        const QList<OrderWorkshopPdfAccessoryRow> &source) const
    {
        QList<QStringList> rows;
        for (const OrderWorkshopPdfAccessoryRow &r : source)
            rows << QStringList{r.label, r.quantity, r.unit};
        return table(l, width, tr(titleKey), std::nullopt, QString(),
                     {{QStringLiteral("order_workshop_pdf_col_material"), 2.4, &s.body},
                      {QStringLiteral("order_workshop_pdf_col_quantity"), 1.0, &s.value},
                      {QStringLiteral("order_workshop_pdf_col_unit"), 0.8, &s.caption}},
                     rows);
    }

    // Both references point into the caller's input, which has to outlive this object; build()
    // uses the Document only while its input argument is alive.
    const OrderWorkshopPdfInput &in;
    const OrderWorkshopPdfSheetLayout &lay;
    Styles s;
    QImage drawing;
    QImage leftLogo;
    QImage rightLogo;
    QColor material;
};

} // namespace workshop_document

// Also sets the colour of the steel table's title, so the material line in the header and that
// table agree.
QColor OrderWorkshopPdfDocument::materialColor(bool isStainless)
{
    return isStainless ? OrderPdfColors::stainless() : OrderPdfColors::galvanized();
}

// Throws core::StateError for an unregistered font, a null drawing or a failed write. Fonts and
// drawing are checked first, so no PDF is begun when either is unusable.
QByteArray OrderWorkshopPdfDocument::build(const OrderWorkshopPdfInput &input)
{
    using namespace workshop_document;
    const OrderPdfFamilies families = orderPdfFamilies(input.fonts);
    const Document doc(input, Styles::create(families.regular, families.bold));
    if (doc.drawing.isNull())
        throw core::StateError(QStringLiteral("Workshop PDF drawing is not a readable image"));

    return writeOrderPdfDocument(input.layout.workOrderNumberValue, QStringLiteral("Workshop PDF"), [&](QPdfWriter &writer, QPainter &painter) {
        PdfLayout l(&painter);
        // The flow uses the whole height between the margins, from 22 to 819.89, because this
        // document reserves no footer line.
        PdfPageFlow flow(kOrderPdfMarginY, kOrderPdfPageHeight - kOrderPdfMarginY);
        const qreal x = kOrderPdfMarginX;
        const qreal width = kOrderPdfPageWidth - 2 * kOrderPdfMarginX;
        // Measures a piece at the origin, then queues a copy of the callable for the area the flow
        // assigns. The copy is needed because painting happens after this lambda has returned.
        auto block = [&](PdfPageFlow::Cursor at, qreal bx, qreal bw, auto paint) {
            const qreal height = l.measure([&] { return paint(l, QPointF(0, 0), bw); });
            return flow.place(at, bx, bw, height, [paint](PdfLayout &pl, const QRectF &area) {
                paint(pl, area.topLeft(), area.width());
            });
        };

        PdfPageFlow::Cursor at = flow.start();
        at = block(at, x, width, [&doc](PdfLayout &pl, QPointF p, qreal w) { return doc.header(pl, p, w); });
        at = flow.advance(at, kBlockGap);
        at = block(at, x, width, [&doc](PdfLayout &pl, QPointF p, qreal w) { return doc.metaCards(pl, p, w); });
        at = flow.advance(at, kBlockGap);
        at = block(at, x, width, [&doc](PdfLayout &pl, QPointF p, qreal w) { return doc.tankFiguresRow(pl, p, w); });
        at = flow.advance(at, kBlockGap);

        // Each column runs on over pages by itself.
        const qreal column = (width - kColumnGap) / 2;
        // Takes its own cursor from the shared one, so the length of this column has no effect on
        // where the right column starts.
        PdfPageFlow::Cursor left = flow.place(at, x, column, kIsometricHeight,
                                              [&doc](PdfLayout &pl, const QRectF &area) { doc.isometricPanel(pl, area); });
        left = flow.advance(left, kColumnGap);
        // Printed even without rows: the workshop sees the table is empty, not missing.
        left = flow.place(left, x, column, doc.steelTable(l, column));
        left = flow.advance(left, kColumnGap);
        // The returned cursor is dropped, since nothing is placed below the notes.
        block(left, x, column, [&doc](PdfLayout &pl, QPointF p, qreal w) { return doc.notesCard(pl, p, w); });

        const qreal rightX = x + column + kColumnGap;
        const OrderWorkshopPdfSheetLayout &lay = input.layout;
        PdfPageFlow::Cursor right = at;
        if (!lay.sealRows.isEmpty())
            right = flow.place(right, rightX, column,
                               doc.accessoryTable(l, column, QStringLiteral("order_workshop_pdf_section_seal"), lay.sealRows));
        // Gaps are added only between two tables that are both present. With seal and accessory
        // rows but no tension rows this condition is false and the next one adds the single gap;
        // with accessories alone, that table starts at the top of the column.
        if (!lay.sealRows.isEmpty() && !lay.tensionRows.isEmpty())
            right = flow.advance(right, kColumnGap);
        if (!lay.tensionRows.isEmpty())
            right = flow.place(right, rightX, column, doc.tensionTable(l, column));
        if ((!lay.sealRows.isEmpty() || !lay.tensionRows.isEmpty()) && !lay.accessoryRows.isEmpty())
            right = flow.advance(right, kColumnGap);
        if (!lay.accessoryRows.isEmpty())
            right = flow.place(right, rightX, column,
                               doc.accessoryTable(l, column, QStringLiteral("order_workshop_pdf_section_accessories"),
                                                  lay.accessoryRows));

        // Only now is anything painted: the earlier calls measured pieces and queued their
        // closures, which refer to doc and therefore have to run before build() returns.
        flow.paint(writer, painter);
    });
}

} // namespace features::orders

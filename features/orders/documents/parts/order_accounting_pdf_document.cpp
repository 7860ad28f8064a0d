/*
 * Lays out and writes the accounting PDF of an order. build() resolves the fonts, creates a
 * Document that holds the styles and decoded images, and places blocks and sections on a
 * PdfPageFlow, which paints them at the end. The drawing methods take a PdfLayout that is either
 * measuring or painting, and return the height they used, so the same code first reserves space
 * and then fills it. For that reason a method must give the same height in both passes.
 */
#include "features/orders/documents/parts/order_accounting_pdf_document.h"
#include "features/features_namespace.h"

#include "core/localization/label_translation.h"
#include "core/utils/state_error.h"
#include "features/orders/documents/parts/order_pdf_styles.h"
#include "features/offers/services/parts/pdf_font_registry.h"
#include "features/offers/services/parts/pdf_page_flow.h"
#include "features/offers/services/parts/pdf_styles.h"
#include "features/offers/services/parts/pdf_translate.h"
#include "features/orders/detail/order_detail_display.h"
#include "core/utils/firm_time.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace features::orders {

namespace accounting_document {

using offers::PdfLayout;
using offers::PdfPageFlow;
using offers::PdfTextStyle;

// The colours have defaults, but the text styles are set only by create(), so a Styles made any
// other way has no usable fonts.
struct Styles {
    PdfTextStyle title;
    PdfTextStyle workOrderNumber;
    PdfTextStyle cardTitle;
    PdfTextStyle sectionTitle;
    PdfTextStyle value;
    PdfTextStyle label;
    PdfTextStyle emphasizedValue;
    QColor sectionHeaderFill = OrderPdfColors::lightFill();
    QColor cardFill = OrderPdfColors::cardFill();
    QColor hairline = OrderPdfColors::rule();
    QColor strongLine = OrderPdfColors::ink();

    // Takes family names, not font bytes; build() gets them from orderPdfFamilies(). The last
    // argument of each font() call is true exactly where the bold family is used.
    static Styles create(const QString &regular, const QString &bold)
    {
        const QColor black = OrderPdfColors::black();
        const QColor ink = OrderPdfColors::ink();
        const QColor muted = OrderPdfColors::muted();
        using offers::PdfStyles;
        Styles s;
        s.title = {PdfStyles::font(bold, 15, true), black};
        s.workOrderNumber = {PdfStyles::font(bold, 22, true), black};
        s.cardTitle = {PdfStyles::font(bold, 8, true), ink};
        s.sectionTitle = {PdfStyles::font(bold, 9, true), ink};
        s.value = {PdfStyles::font(regular, 7.5, false), ink};
        s.label = {PdfStyles::font(regular, 7, false), muted};
        s.emphasizedValue = {PdfStyles::font(bold, 8, true), ink};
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
constexpr qreal kRowSpace = 4;

// Holds what the drawing methods share during one build. They are const and keep no position: the
// place to draw comes in as an argument and the height goes back to the caller, which does the
// stacking.
class Document {
public:
    Document(const OrderAccountingPdfInput &input, Styles styles)
        : in(input),
          s(std::move(styles)),
          drawing(input.isometricDrawing),
          leftLogo(decodeOrderPdfLogo(input.branding.leftLogo)),
          rightLogo(decodeOrderPdfLogo(input.branding.rightLogo))
    {
        // The logos are shown only with a branding that replaces the default title.
        if (input.branding.shouldShowDefaultOfferTitle()) {
            // A null image is how the header row knows to skip a logo and give its width to the
            // title.
            leftLogo = {};
            rightLogo = {};
        }
    }

    QString tr(const QString &key) const { return offers::pdfTranslate(key, in.languageCode); }
    // The stored moment is turned into a date by FirmTime before formatting. The work-order box
    // and the summary card both use this method, so the two places show the same date.
    QString approvedAt() const
    {
        return OrderDetailDisplay::formatDate(core::FirmTime::dateOf(in.record.approvedAt), in.languageCode);
    }

    // A label 5 parts, 6 pt, the value right-aligned 7 parts, 4 pt under it.
    qreal metaRow(PdfLayout &l, QPointF at, qreal width, const QString &label, const QString &value,
                  bool emphasizeValue = false) const
    {
        // The value column starts at widths[0] + 6, so the offset in the value's text() call must
        // change together with the gap passed here.
        const QList<qreal> widths = PdfLayout::ratioWidths(width, {5, 7}, 6);
        const PdfTextStyle &valueStyle = emphasizeValue ? s.emphasizedValue : s.value;
        const qreal hl = l.text(label, s.label, at, widths[0]);
        const qreal hv = l.text(value, valueStyle, {at.x() + widths[0] + 6, at.y()}, widths[1], Qt::AlignRight);
        // The taller of label and value decides the row height, so a value that wraps pushes the
        // next row down. The spacing is part of the result, which lets callers stack rows by plain
        // addition.
        return std::max(hl, hv) + kRowSpace;
    }

    // The text width inside the box is 118 - 2 * 6 = 106 points. The content closure gives back
    // only the height of its lines; drawOrderPdfBox() adds the padding.
    qreal workOrderBox(PdfLayout &l, QPointF at) const
    {
        const qreal inner = kWorkOrderBoxWidth - 2 * kPad;
        auto content = [&](QPointF p) {
            qreal y = p.y();
            y += l.text(QString::number(in.record.workOrderNumber), s.workOrderNumber, {p.x(), y}, inner, Qt::AlignRight);
            // A revision number below 1 prints no revision line, and the box becomes shorter by
            // that line.
            if (in.record.revisionNumber >= 1)
                y += l.text(OrderAccountingPdfDocument::revisedLabel(in.languageCode, in.record.revisionNumber),
                            s.emphasizedValue, {p.x(), y}, inner, Qt::AlignRight);
            y += 2;
            y += l.text(approvedAt(), s.label, {p.x(), y}, inner, Qt::AlignRight);
            return y - p.y();
        };
        return drawOrderPdfBox(l, at, kWorkOrderBoxWidth, kPad, s.cardFill, s.strongLine, content);
    }

    qreal header(PdfLayout &l, QPointF at, qreal width) const
    {
        OrderPdfHeaderRow row;
        row.leftLogo = leftLogo;
        row.rightLogo = rightLogo;
        row.logoWidth = kLogoWidth;
        row.workOrderBoxWidth = kWorkOrderBoxWidth;
        // The box callback is handed its layout as an argument, while the title callback below
        // uses the captured one. Both are called before drawOrderPdfHeaderRow() returns, so
        // capturing locals by reference is fine here.
        row.workOrderBox = [this](PdfLayout &pl, QPointF p) { return workOrderBox(pl, p); };
        row.title = [&](QPointF p, qreal w) { return l.text(tr(QStringLiteral("order_accounting_pdf_title")), s.title, p, w); };
        row.rule = s.strongLine;
        return drawOrderPdfHeaderRow(l, at, width, row);
    }

    // A filled, hairline-framed card: its title over a rule, then its rows.
    qreal metaCard(PdfLayout &l, QPointF at, qreal width, const QString &titleKey,
                   const std::function<qreal(QPointF, qreal)> &rows, qreal minHeight = 0) const
    {
        // The rows callback receives the width between the paddings, not the card's full width.
        const qreal inner = width - 2 * kPad;
        auto content = [&](QPointF p) {
            qreal y = p.y();
            y += l.text(tr(titleKey), s.cardTitle, {p.x(), y}, inner);
            y += 2;
            l.horizontalLine(p.x(), p.x() + inner, y, s.hairline, 0.5);
            y += 4;
            // The callback has to draw at least one metaRow(), because the return below takes off
            // the spacing that the last row added.
            y += rows({p.x(), y}, inner);
            // The last row's spacing does not reach the card's foot.
            return y - p.y() - kRowSpace;
        };
        return drawOrderPdfBox(l, at, width, kPad, s.cardFill, s.hairline, content, minHeight);
    }

    // The two cards stand side by side with equal height. Each is first measured without a
    // minimum, then both are drawn with the larger result: natural heights of 60 and 45 give two
    // cards of 60, the shorter one with blank space at its foot.
    qreal metaCards(PdfLayout &l, QPointF at, qreal width) const
    {
        const QList<qreal> widths = PdfLayout::ratioWidths(width, {7, 5}, kColumnGap);
        auto summary = [&](QPointF p, qreal w) {
            qreal y = p.y();
            y += metaRow(l, {p.x(), y}, w, tr(QStringLiteral("create_offer_customer_title")), in.record.customerTitle, true);
            y += metaRow(l, {p.x(), y}, w, tr(QStringLiteral("order_financial_source_offer")), in.record.sourceOfferNumber);
            y += metaRow(l, {p.x(), y}, w, tr(QStringLiteral("order_financial_approved_at")), approvedAt());
            return y - p.y();
        };
        auto currency = [&](QPointF p, qreal w) {
            qreal y = p.y();
            y += metaRow(l, {p.x(), y}, w, tr(QStringLiteral("create_offer_currency")), in.displayCurrency, true);
            // Without an exchange rate label the row is left out entirely, rather than printed
            // with an empty value.
            if (in.exchangeRateLabel)
                y += metaRow(l, {p.x(), y}, w, tr(QStringLiteral("offer_detail_exchange_rate")), *in.exchangeRateLabel);
            return y - p.y();
        };
        const QString summaryKey = QStringLiteral("order_accounting_pdf_section_summary");
        const QString currencyKey = QStringLiteral("create_offer_currency");
        const qreal height = std::max(
            l.measure([&] { return metaCard(l, {0, 0}, widths[0], summaryKey, summary); }),
            l.measure([&] { return metaCard(l, {0, 0}, widths[1], currencyKey, currency); }));
        // In a measuring pass the height is all the caller needs, so the cards are not run a third
        // time.
        if (!l.measuring()) {
            metaCard(l, at, widths[0], summaryKey, summary, height);
            metaCard(l, {at.x() + widths[0] + kColumnGap, at.y()}, widths[1], currencyKey, currency, height);
        }
        return height;
    }

    // Unlike the cards, the panel has no height of its own: it fills the area it is given, which
    // build() fixes at kIsometricHeight.
    void isometricPanel(PdfLayout &l, const QRectF &area) const
    {
        drawOrderPdfIsometricPanel(l, area, drawing,
                                   {tr(QStringLiteral("pdf_isometric_view")),
                                    tr(QStringLiteral("order_workshop_pdf_isometric_axes_hint")), s.cardTitle, s.label, s.hairline, kPad});
    }

    // A white hairline-framed box: the title bar, then the rows; may break between rows.
    PdfPageFlow::Section section(PdfLayout &l, qreal width, const QList<offers::OfferDetailInfoRow> &rows,
                                 const QString &titleKey) const
    {
        // The section is only a description: heights measured now, and closures that the page flow
        // calls later. They run after this function has returned, so they hold the title, sizes
        // and rows by value. They also use this Document, which must therefore stay alive until
        // flow.paint() is done.
        PdfPageFlow::Section section;
        const QString title = tr(titleKey);
        const qreal inner = width - 2 * kPad;
        const qreal titleHeight = l.measure([&] { return l.text(title, s.sectionTitle, {0, 0}, inner); });
        // The title has 5 points above and below it. A title 11 points high gives a bar of 21 and,
        // with the 5 points added below, a header height of 26, so the first row starts 5 points
        // under the rule.
        const qreal bar = titleHeight + 2 * 5;
        section.headerHeight = bar + 5;
        section.paintHeader = [this, title, bar, inner](PdfLayout &pl, const QRectF &area) {
            // The fill is inset by half a point at the top and sides, which keeps it inside the
            // section's outline.
            pl.fill(QRectF(area.left() + 0.5, area.top() + 0.5, area.width() - 1, bar - 0.5), s.sectionHeaderFill);
            pl.text(title, s.sectionTitle, {area.left() + kPad, area.top() + 5}, inner);
            pl.horizontalLine(area.left(), area.right(), area.top() + bar, s.hairline, 0.5);
        };
        // Rows are measured with the same inner width and emphasis that paintRow uses. If the two
        // differed, a wrapped value could run into the next row.
        for (const offers::OfferDetailInfoRow &row : rows)
            section.rowHeights << l.measure([&] { return metaRow(l, {0, 0}, inner, row.label, row.value, row.emphasized); });
        section.paintRow = [this, rows, inner](PdfLayout &pl, int index, const QRectF &area) {
            const offers::OfferDetailInfoRow &row = rows[index];
            // The returned height is ignored here, since the flow has already set the row's area
            // from rowHeights.
            metaRow(pl, {area.left() + kPad, area.top()}, inner, row.label, row.value, row.emphasized);
        };
        section.bottomPadding = 2;
        section.paintBackground = [](PdfLayout &pl, const QRectF &area) { pl.fill(area, OrderPdfColors::paper()); };
        // The outline is given an invalid QColor as its fill, because the white ground is painted
        // separately by paintBackground.
        section.paintBorder = [this](PdfLayout &pl, const QRectF &area) { pl.box(area, QColor(), s.hairline, 3); };
        return section;
    }

    // A reference, not a copy: the input must outlive the Document. In build() both live until the
    // bytes are returned.
    const OrderAccountingPdfInput &in;
    Styles s;
    QImage drawing;
    QImage leftLogo;
    QImage rightLogo;
};

} // namespace accounting_document

// The number goes in before the text is upper-cased. The other way round, "{number}" would have
// become "{NUMBER}" and the case-sensitive replace would find nothing.
QString OrderAccountingPdfDocument::revisedLabel(const QString &languageCode, qint64 revisionNumber)
{
    QString label = offers::pdfTranslate(QStringLiteral("pdf_revised_label"), languageCode);
    label.replace(QStringLiteral("{number}"), QString::number(revisionNumber));
    return core::LabelTranslation::toUpperLocale(label, languageCode);
}

// Fails with core::StateError when a font family cannot be found, when the drawing is null, or
// when the writer fails. The first two are checked before any PDF output is started.
QByteArray OrderAccountingPdfDocument::build(const OrderAccountingPdfInput &input)
{
    using namespace accounting_document;
    const OrderPdfFamilies families = orderPdfFamilies(input.fonts);
    const Document doc(input, Styles::create(families.regular, families.bold));
    if (doc.drawing.isNull())
        throw core::StateError(QStringLiteral("Order accounting PDF drawing is not a readable image"));

    // Work order 1042 gives the document title "ACC-1042".
    const QString title = QStringLiteral("ACC-") + QString::number(input.record.workOrderNumber);
    return writeOrderPdfDocument(title, QStringLiteral("Order accounting PDF"), [&](QPdfWriter &writer, QPainter &painter) {
        PdfLayout l(&painter);
        const qreal footerHeight = l.lineHeight(doc.s.label.font);
        // The footer line ends at the bottom margin, so it starts at 841.89 - 22 = 819.89 less its
        // own height. With a line height of 9 that is 810.89, and the flow's lower limit is then
        // 804.89.
        const qreal footerTop = kOrderPdfPageHeight - kOrderPdfMarginY - footerHeight;
        // The flow's lower limit stays 6 points above the footer, so body content and page numbers
        // do not touch.
        PdfPageFlow flow(kOrderPdfMarginY, footerTop - 6);
        const qreal x = kOrderPdfMarginX;
        const qreal width = kOrderPdfPageWidth - 2 * kOrderPdfMarginX;

        // Measures a piece at the origin to learn its height, then queues the same callable to be
        // painted in the area the flow assigns. The callable is copied into the queued closure,
        // because the parameter is gone by the time flow.paint() runs.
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

        // Two columns, each running on over pages by itself; what follows starts under the longer.
        const qreal column = (width - kColumnGap) / 2;
        const PdfPageFlow::Cursor left = flow.place(at, x, column, kIsometricHeight,
                                                    [&doc](PdfLayout &pl, const QRectF &area) { doc.isometricPanel(pl, area); });
        // Both columns start from the same cursor, and from here on the right one moves without
        // affecting the left.
        PdfPageFlow::Cursor right = at;
        const qreal rightX = x + column + kColumnGap;
        // A section without rows is skipped together with its title bar. Its gap sits inside the
        // same condition, so without tank and cost rows the pricing section starts level with the
        // drawing panel.
        if (!input.display.tankAndCostRows.isEmpty()) {
            right = flow.place(right, rightX, column,
                               doc.section(l, column, input.display.tankAndCostRows,
                                           QStringLiteral("order_accounting_section_tank_cost")));
            right = flow.advance(right, kColumnGap);
        }
        if (!input.display.pricingRows.isEmpty())
            right = flow.place(right, rightX, column,
                               doc.section(l, column, input.display.pricingRows,
                                           QStringLiteral("offer_detail_section_pricing")));
        // Uses the ordering of Cursor to pick the column that reaches further through the
        // document. The terms section spans both columns and would overlap the longer one if it
        // started from the other cursor.
        at = std::max(left, right);

        if (!input.display.termsRows.isEmpty()) {
            at = flow.advance(at, kBlockGap);
            at = flow.place(at, x, width,
                            doc.section(l, width, input.display.termsRows, QStringLiteral("offer_detail_section_terms")));
        }

        // Painting comes last because "n/N" needs the final page count, which is known only once
        // everything has been placed. On the second of three pages the text is "2/3".
        flow.paint(writer, painter, [&doc, footerTop, x, width](PdfLayout &pl, int page, int pageCount) {
            pl.text(QString::number(page) + QLatin1Char('/') + QString::number(pageCount), doc.s.label,
                    {x, footerTop}, width, Qt::AlignRight);
        });
    });
}

} // namespace features::orders

/*
 * Turns a prepared offer input into the bytes of a one-page PDF, or paints the same page on a
 * caller's painter. Both ways first resolve the fonts, drawing and logos into a page context and
 * then run one sequence of blocks, each returning the height it used so that the next can start
 * below it. Unusable fonts or a null drawing throw before painting begins; a writer that fails
 * throws as well, so no bytes are returned from a failed run.
 */
#include "features/offers/services/parts/pdf_document_builder.h"
#include "features/features_namespace.h"

#include "core/utils/state_error.h"
#include "features/offers/services/parts/header/pdf_header_block.h"
#include "features/offers/services/parts/meta/pdf_meta_block.h"
#include "features/offers/services/parts/pdf_font_registry.h"
#include "features/offers/services/parts/pdf_layout.h"
#include "features/offers/services/parts/pdf_page_context.h"
#include "features/offers/services/parts/product_table/pdf_product_table_block.h"
#include "features/offers/services/parts/summary/pdf_summary_block.h"
#include "features/offers/services/parts/technical/pdf_signatures_block.h"
#include "features/offers/services/parts/technical/pdf_tech_section_block.h"

#include <QBuffer>
#include <QDebug>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace features::offers {

namespace {

// A logo is optional decoration: one that does not decode is left out instead of breaking
// every document of the firm.
QImage decodeLogo(const std::optional<QByteArray> &bytes)
{
    // Having no logo is an ordinary case and is not logged; only bytes that fail to decode are.
    if (!bytes || bytes->isEmpty())
        return {};
    QImage image = QImage::fromData(*bytes);
    if (image.isNull())
        qDebug().noquote() << "Offer PDF logo is not a readable image; left out";
    return image;
}

void paintPage(QPainter &painter, const PdfPageContext &page)
{
    using Builder = PdfDocumentBuilder;
    PdfLayout layout(&painter);
    const qreal x = Builder::kMarginX;
    // The usable width is 595.28 − 2 × 42.5 = 510.28 pt, and each block gets all of it.
    const qreal width = Builder::kPageWidth - 2 * Builder::kMarginX;
    const qreal bottom = Builder::kPageHeight - Builder::kMarginY;
    qreal y = Builder::kMarginY;

    y += PdfHeaderBlock::paint(layout, page, {x, y}, width);
    y += PdfMetaBlock::paint(layout, page, {x, y}, width);
    y += 10;
    y += PdfProductTableBlock::paint(layout, page, {x, y}, width);
    y += 10;
    y += PdfSummaryBlock::paint(layout, page, {x, y}, width);
    y += 12;
    // The signatures sit at the foot of the page; the space between takes what is left.
    const qreal signaturesHeight = layout.measure([&] { return PdfSignaturesBlock::paint(layout, page, {x, 0}, width); });
    // Counted up from the bottom margin at 807.89: signatures 60 pt high would start at 807.89 −
    // 26 − 60 = 721.89.
    const qreal signaturesTop = bottom - 26 - signaturesHeight;
    y += PdfTechSectionBlock::paint(layout, page, {x, y}, width, signaturesTop);
    // When the blocks above reach past signaturesTop, y wins and the signatures move down instead
    // of being painted over them.
    PdfSignaturesBlock::paint(layout, page, {x, std::max(y, signaturesTop)}, width);
}

} // namespace

namespace {

// What the page is painted from; fails before anything is painted when a font cannot be read or
// the drawing is missing.
PdfPageContext pageContext(const PdfDocumentInput &input)
{
    // The styles refer to fonts by family name, so both files must be registered before
    // PdfStyles::create runs.
    const QString regular = PdfFontRegistry::familyOf(input.regularFont);
    const QString bold = PdfFontRegistry::familyOf(input.boldFont);
    if (regular.isEmpty() || bold.isEmpty())
        throw core::StateError(QStringLiteral("Offer PDF font is not a readable font"));
    if (input.isometricDrawing.isNull())
        throw core::StateError(QStringLiteral("Offer PDF has no drawing"));
    return PdfPageContext{input, PdfStyles::create(regular, bold), input.isometricDrawing, decodeLogo(input.branding.leftLogo),
                          decodeLogo(input.branding.rightLogo)};
}

void paintWithHints(QPainter &painter, const PdfPageContext &page)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paintPage(painter, page);
}

} // namespace

// The painter must already be active, since text is measured against its device; beginning and
// ending it stay with the caller.
void PdfDocumentBuilder::paint(QPainter &painter, const PdfDocumentInput &input)
{
    paintWithHints(painter, pageContext(input));
}

QByteArray PdfDocumentBuilder::build(const PdfDocumentInput &input)
{
    // Built before the writer exists, so bad input throws without a document having been started.
    const PdfPageContext page = pageContext(input);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // This scope destroys the painter and then the writer before the buffer they write into is
        // closed and its bytes are checked.
        QPdfWriter writer(&buffer);
        writer.setResolution(72); // one unit is one point
        // The page has no margins of its own because paintPage adds kMarginX and kMarginY itself;
        // margins here would shift everything twice.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        writer.setCreator(QStringLiteral("Korvaline"));
        writer.setTitle(input.offer.offerNumber);
        // Begun and ended explicitly, because the constructor and destructor could not report a
        // failure as a return value.
        QPainter painter;
        if (!painter.begin(&writer))
            throw core::StateError(QStringLiteral("Offer PDF could not be started"));
        paintWithHints(painter, page);
        if (!painter.end())
            throw core::StateError(QStringLiteral("Offer PDF could not be written"));
    }
    buffer.close();
    if (bytes.isEmpty())
        throw core::StateError(QStringLiteral("Offer PDF could not be written"));
    return bytes;
}

} // namespace features::offers

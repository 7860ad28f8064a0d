/*
 * Supplies what the two order documents share: font loading, logo decoding, the PDF writer's life
 * cycle, and the drawing of boxes, the header row and the isometric panel. Fonts are meant to be
 * loaded by loadOrderPdfFonts() first; a document build later turns the same bytes into family
 * names with orderPdfFamilies(). writeOrderPdfDocument() then opens the writer and painter and
 * calls back into the document's own layout code. The drawing helpers honour a measuring pass, so
 * their callers can ask for a height before anything is painted.
 */
#include "features/orders/documents/parts/order_pdf_assets.h"
#include "features/features_namespace.h"

#include "common/pdf/local_pdf_file_service.h"
#include "features/orders/documents/parts/order_pdf_styles.h"
#include "core/utils/state_error.h"
#include "features/offers/services/parts/pdf_font_registry.h"
#include "features/offers/services/pdf_generation_service.h"

#include <QBuffer>
#include <QDebug>
#include <QPageLayout>
#include <QPdfWriter>
#include <QPainter>

#include <algorithm>

namespace features::orders {

std::optional<QByteArray> loadOrderPdfAssetBytes(const QString &path)
{
    return offers::PdfGenerationService::loadAssetBytes(path);
}

// Turns the "no value" of the optional loader into an exception that names the path, for assets
// the document cannot do without.
QByteArray loadRequiredOrderPdfAssetBytes(const QString &path)
{
    std::optional<QByteArray> bytes = loadOrderPdfAssetBytes(path);
    if (!bytes)
        throw core::StateError(QStringLiteral("Missing PDF asset: ") + path);
    return *bytes;
}

OrderPdfFonts loadOrderPdfFonts()
{
    OrderPdfFonts fonts;
    fonts.regular = loadRequiredOrderPdfAssetBytes(kOrderPdfRegularFontAsset);
    fonts.bold = loadRequiredOrderPdfAssetBytes(kOrderPdfBoldFontAsset);
    // Bytes that were read but yield no font family are reported just like an absent file, so the
    // failure appears here and not in the middle of a document build.
    if (offers::PdfFontRegistry::familyOf(fonts.regular).isEmpty())
        throw core::StateError(QStringLiteral("Missing PDF asset: ") + kOrderPdfRegularFontAsset);
    if (offers::PdfFontRegistry::familyOf(fonts.bold).isEmpty())
        throw core::StateError(QStringLiteral("Missing PDF asset: ") + kOrderPdfBoldFontAsset);
    return fonts;
}

// Null, empty and undecodable bytes all give a null image, which the header row treats as "no
// logo". Only the undecodable case is logged.
QImage decodeOrderPdfLogo(const std::optional<QByteArray> &bytes)
{
    if (!bytes || bytes->isEmpty())
        return {};
    QImage image = QImage::fromData(*bytes);
    if (image.isNull())
        qDebug().noquote() << "Order PDF logo is not a readable image; left out";
    return image;
}

void drawOrderPdfImageFit(offers::PdfLayout &layout, const QImage &image, const QRectF &area)
{
    if (layout.measuring() || image.isNull() || area.width() <= 0 || area.height() <= 0)
        return;
    // Scales by the smaller of the two ratios. A 400 x 200 image in an area of 112 x 60 becomes
    // 112 x 56 and is moved down by (60 - 56) / 2 = 2 points.
    const QSizeF size = QSizeF(image.size()).scaled(area.size(), Qt::KeepAspectRatio);
    const QRectF target(area.left() + (area.width() - size.width()) / 2,
                        area.top() + (area.height() - size.height()) / 2, size.width(), size.height());
    layout.painter()->drawImage(target, image);
}

// Checks the families again although loadOrderPdfFonts() did so, because the fonts struct can also
// be filled without that function.
OrderPdfFamilies orderPdfFamilies(const OrderPdfFonts &fonts)
{
    OrderPdfFamilies families{offers::PdfFontRegistry::familyOf(fonts.regular), offers::PdfFontRegistry::familyOf(fonts.bold)};
    if (families.regular.isEmpty())
        throw core::StateError(QStringLiteral("Missing PDF asset: ") + kOrderPdfRegularFontAsset);
    if (families.bold.isEmpty())
        throw core::StateError(QStringLiteral("Missing PDF asset: ") + kOrderPdfBoldFontAsset);
    return families;
}

QByteArray writeOrderPdfDocument(const QString &title, const QString &what,
                                 const std::function<void(QPdfWriter &, QPainter &)> &draw)
{
    // The writer fills this array through the buffer, so both are declared outside the inner scope
    // and outlive the writer and painter.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The scope ends the writer before the buffer is closed and the bytes are checked. The
        // painter is declared after the writer and so is destroyed first, also when draw() throws.
        QPdfWriter writer(&buffer);
        // Has to be set before painting begins. At QPdfWriter's much finer default resolution, the
        // same numbers would draw a tiny page in one corner.
        writer.setResolution(72);
        // The page margins are zero because the documents add their own kOrderPdfMargin offsets;
        // margins here would shift everything a second time.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        writer.setCreator(QStringLiteral("Korvaline"));
        writer.setTitle(title);
        QPainter painter;
        if (!painter.begin(&writer))
            throw core::StateError(what + QStringLiteral(" could not be started"));
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        draw(writer, painter);
        if (!painter.end())
            throw core::StateError(what + QStringLiteral(" could not be written"));
    }
    buffer.close();
    if (bytes.isEmpty())
        throw core::StateError(what + QStringLiteral(" could not be written"));
    return bytes;
}

qreal drawOrderPdfBox(offers::PdfLayout &layout, QPointF at, qreal width, qreal pad, const QColor &fill,
                      const QColor &border, const std::function<qreal(QPointF)> &content, qreal minHeight)
{
    // Content 30 high with a pad of 6 gives a box of 42. With a minHeight of 60 the box is 60, and
    // the spare 18 points stay empty below the content.
    const qreal height = std::max(minHeight, layout.measure([&] { return content({0, 0}); }) + 2 * pad);
    if (!layout.measuring()) {
        // The box is painted before its content, as the fill would otherwise cover the text.
        layout.box(QRectF(at.x(), at.y(), width, height), fill, border, 3);
        content({at.x() + pad, at.y() + pad});
    }
    return height;
}

// Works inwards from both edges: each logo that is present takes its width and a gap, then the
// work-order box takes the right end, and the title gets what remains. The box is measured first
// because its height also limits the logos.
qreal drawOrderPdfHeaderRow(offers::PdfLayout &layout, QPointF at, qreal width, const OrderPdfHeaderRow &row)
{
    constexpr qreal kGap = 8;
    const qreal boxHeight = layout.measure([&] { return row.workOrderBox(layout, {0, 0}); });
    qreal x = at.x();
    qreal right = at.x() + width;
    const QRectF rightLogoArea(right - row.logoWidth, at.y(), row.logoWidth, boxHeight);
    if (!row.rightLogo.isNull())
        right -= row.logoWidth + kGap;
    if (!row.leftLogo.isNull()) {
        drawOrderPdfImageFit(layout, row.leftLogo, QRectF(x, at.y(), row.logoWidth, boxHeight));
        x += row.logoWidth + kGap;
    }
    // With both logos 112 wide, a box of 118 and a row of 539.28, the title gets 539.28 - 2 * 120
    // - 118 - 8 = 173.28 points; without logos it gets 413.28.
    const qreal titleHeight = row.title({x, at.y()}, right - row.workOrderBoxWidth - kGap - x);
    row.workOrderBox(layout, {right - row.workOrderBoxWidth, at.y()});
    if (!row.rightLogo.isNull())
        drawOrderPdfImageFit(layout, row.rightLogo, rightLogoArea);
    const qreal rowHeight = std::max(titleHeight, boxHeight);
    layout.horizontalLine(at.x(), at.x() + width, at.y() + rowHeight + 6, row.rule, 1.5);
    // Counts the 6 points above the rule and the rule's own thickness, so a row 50 high returns
    // 57.5.
    return rowHeight + 6 + 1.5;
}

void drawOrderPdfIsometricPanel(offers::PdfLayout &layout, const QRectF &area, const QImage &drawing,
                                const OrderPdfIsometricPanel &panel)
{
    layout.box(area, OrderPdfColors::paper(), panel.rule, 3);
    const qreal inner = area.width() - 2 * panel.pad;
    const qreal x = area.left() + panel.pad;
    qreal y = area.top() + panel.pad;
    // The title keeps its one line; the hint takes the rest of the width.
    const qreal titleWidth = std::min(inner / 2, layout.textWidth(panel.title, panel.titleStyle.font) + 1);
    const qreal titleHeight = std::max(layout.text(panel.title, panel.titleStyle, {x, y}, titleWidth),
                                       layout.text(panel.hint, panel.hintStyle, {x + titleWidth + 8, y},
                                                   inner - titleWidth - 8, Qt::AlignRight));
    y += titleHeight + 2;
    layout.horizontalLine(x, x + inner, y, panel.rule, 0.5);
    y += 4;
    // The drawing gets the height left under the rule. If nothing is left, drawOrderPdfImageFit()
    // returns without drawing.
    drawOrderPdfImageFit(layout, drawing, QRectF(x, y, inner, area.bottom() - panel.pad - y));
}

QString writeOrderPdf(const QString &fileName, const QByteArray &bytes)
{
    return common::LocalPdfFileService::writeDocument(fileName, bytes);
}

} // namespace features::orders

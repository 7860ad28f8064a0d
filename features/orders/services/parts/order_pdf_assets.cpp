/*
 * Loads the fonts and logo that the order documents draw with, and hands finished PDF bytes to the
 * file service. A font has to pass two steps: its bytes must load, and the font registry must find
 * a family in them; failing either throws the same StateError. A logo is treated leniently: an
 * unreadable one becomes a null image, which the drawing step skips.
 */
#include "features/orders/services/parts/order_pdf_assets.h"
#include "features/features_namespace.h"

#include "common/pdf/local_pdf_file_service.h"
#include "core/utils/state_error.h"
#include "features/offers/services/parts/pdf_font_registry.h"
#include "features/offers/services/pdf_generation_service.h"

#include <QDebug>
#include <QPainter>

namespace features::orders {

std::optional<QByteArray> loadOrderPdfAssetBytes(const QString &path)
{
    return offers::PdfGenerationService::loadAssetBytes(path);
}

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
    if (offers::PdfFontRegistry::familyOf(fonts.regular).isEmpty())
        throw core::StateError(QStringLiteral("Missing PDF asset: ") + kOrderPdfRegularFontAsset);
    if (offers::PdfFontRegistry::familyOf(fonts.bold).isEmpty())
        throw core::StateError(QStringLiteral("Missing PDF asset: ") + kOrderPdfBoldFontAsset);
    return fonts;
}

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
    // A measuring pass returns before the painter is touched, since it must not draw.
    if (layout.measuring() || image.isNull() || area.width() <= 0 || area.height() <= 0)
        return;
    const QSizeF size = QSizeF(image.size()).scaled(area.size(), Qt::KeepAspectRatio);
    // The spare space is split evenly. A 200 x 100 image in a 100 x 100 area scales to 100 x 50
    // and starts 25 below the area's top.
    const QRectF target(area.left() + (area.width() - size.width()) / 2,
                        area.top() + (area.height() - size.height()) / 2, size.width(), size.height());
    layout.painter()->drawImage(target, image);
}

QString writeOrderPdf(const QString &fileName, const QByteArray &bytes)
{
    return common::LocalPdfFileService::writeDocument(fileName, bytes);
}

} // namespace features::orders

#pragma once

#include "features/features_namespace.h"
#include "features/offers/services/parts/pdf_layout.h"

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QString>

#include <optional>

namespace features::orders {

inline const QString kOrderPdfRegularFontAsset = QStringLiteral("assets/fonts/Inter-Regular.ttf");
inline const QString kOrderPdfBoldFontAsset = QStringLiteral("assets/fonts/Inter-Bold.ttf");

// The two faces both order documents embed, as bytes that cross to the worker.
struct OrderPdfFonts {
    QByteArray regular;
    QByteArray bold;
};

// None on any failure reading the bundled asset.
std::optional<QByteArray> loadOrderPdfAssetBytes(const QString &path);
// Throws core::StateError "Missing PDF asset: <path>" when the asset cannot be read.
QByteArray loadRequiredOrderPdfAssetBytes(const QString &path);
// Reads both faces and registers them (on the calling thread, so the worker only looks the
// families up). A file that is not a font counts as missing.
OrderPdfFonts loadOrderPdfFonts();

// A4 portrait in points.
inline constexpr qreal kOrderPdfPageWidth = 595.28;
inline constexpr qreal kOrderPdfPageHeight = 841.89;
inline constexpr qreal kOrderPdfMarginX = 28;
inline constexpr qreal kOrderPdfMarginY = 22;

// A logo is decoration: one that does not decode is left out rather than failing the document.
QImage decodeOrderPdfLogo(const std::optional<QByteArray> &bytes);
// `image` scaled to fit `area` keeping its proportions, centred.
void drawOrderPdfImageFit(offers::PdfLayout &layout, const QImage &image, const QRectF &area);

// The file is given to the private PDF folder (atomic write, safe name); gives the full path.
QString writeOrderPdf(const QString &fileName, const QByteArray &bytes);

} // namespace features::orders

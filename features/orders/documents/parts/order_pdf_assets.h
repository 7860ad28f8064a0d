#pragma once

#include "features/features_namespace.h"
#include "features/offers/services/parts/pdf_layout.h"

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>

class QPainter;
class QPdfWriter;

namespace features::orders {

inline const QString kOrderPdfRegularFontAsset = QStringLiteral("assets/fonts/Inter-Regular.ttf");
inline const QString kOrderPdfBoldFontAsset = QStringLiteral("assets/fonts/Inter-Bold.ttf");

// The two faces both order documents embed, as bytes that cross to the worker.
struct OrderPdfFonts {
    QByteArray regular;
    QByteArray bold;
};

// The registered families of both faces; throws core::StateError "Missing PDF asset: <path>"
// for a face that is not registered.
struct OrderPdfFamilies {
    QString regular;
    QString bold;
};
OrderPdfFamilies orderPdfFamilies(const OrderPdfFonts &fonts);

// An A4 portrait document at 72 dpi (one unit is one point) titled `title`: `draw` lays it out
// with the writer and its started painter. `what` names the document in failures.
QByteArray writeOrderPdfDocument(const QString &title, const QString &what,
                                 const std::function<void(QPdfWriter &, QPainter &)> &draw);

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

// A box `width` wide, filled and framed, with `content` inside it padded by `pad`: `content` draws
// from the top-left it is given and returns its height. A measuring pass draws nothing. Gives the
// box's height, at least `minHeight`.
qreal drawOrderPdfBox(offers::PdfLayout &layout, QPointF at, qreal width, qreal pad, const QColor &fill,
                      const QColor &border, const std::function<qreal(QPointF)> &content, qreal minHeight = 0);

// The row both documents open with: the left logo, the title block, the work-order box and the
// right logo, over a rule. Gives the row's height with its rule.
struct OrderPdfHeaderRow {
    QImage leftLogo;
    QImage rightLogo;
    qreal logoWidth = 0;
    qreal workOrderBoxWidth = 0;
    // Draws the work-order box at its top-left; gives its height.
    std::function<qreal(offers::PdfLayout &, QPointF)> workOrderBox;
    // Draws the title block at its top-left in the width given; gives its height.
    std::function<qreal(QPointF, qreal)> title;
    QColor rule;
};
qreal drawOrderPdfHeaderRow(offers::PdfLayout &layout, QPointF at, qreal width, const OrderPdfHeaderRow &row);

// The framed drawing panel of both documents: the title on one line, the axes hint beside it on
// the right, a rule, then the drawing fitted into what is left of `area`.
struct OrderPdfIsometricPanel {
    QString title;
    QString hint;
    offers::PdfTextStyle titleStyle;
    offers::PdfTextStyle hintStyle;
    QColor rule;
    qreal pad = 0;
};
void drawOrderPdfIsometricPanel(offers::PdfLayout &layout, const QRectF &area, const QImage &drawing,
                                const OrderPdfIsometricPanel &panel);

// The file is given to the private PDF folder (atomic write, safe name); gives the full path.
QString writeOrderPdf(const QString &fileName, const QByteArray &bytes);

} // namespace features::orders

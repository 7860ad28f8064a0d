/*
 * Defines the fixed palette that the order PDF documents and their shared drawing helpers take
 * their colours from.
 */
#include "features/orders/documents/parts/order_pdf_styles.h"
#include "features/features_namespace.h"

namespace features::orders {

// The values carry no alpha byte; QColor's QRgb constructor ignores alpha, so these colours are
// opaque.
QColor OrderPdfColors::ink() { return QColor(QRgb(0x0f172a)); }
QColor OrderPdfColors::muted() { return QColor(QRgb(0x64748b)); }
QColor OrderPdfColors::black() { return QColor(QRgb(0x000000)); }
QColor OrderPdfColors::paper() { return QColor(QRgb(0xffffff)); }
QColor OrderPdfColors::cardFill() { return QColor(QRgb(0xf1f5f9)); }
QColor OrderPdfColors::lightFill() { return QColor(QRgb(0xf8fafc)); }
QColor OrderPdfColors::rule() { return QColor(QRgb(0xcbd5e1)); }
QColor OrderPdfColors::stainless() { return QColor(QRgb(0xdc2626)); }
QColor OrderPdfColors::galvanized() { return QColor(QRgb(0x1e3a8a)); }

} // namespace features::orders

#pragma once

#include "features/features_namespace.h"

#include <QColor>
#include <QFont>
#include <QString>

namespace features::offers {

struct PdfTextStyle {
    QFont font;
    QColor color;
    // Drawn slanted (italic synthesised from the upright face).
    bool oblique = false;

    PdfTextStyle withColor(const QColor &other) const { return {font, other, oblique}; }
};

// The document's colours and text styles. The page is printed, so it has one look whatever the
// screen's theme is.
struct PdfStyles {
    QColor primary;
    QColor darkText;
    QColor noteText;
    QColor lightFill;
    QColor includedFill;
    QColor grandTotalFill;
    QColor line;
    QColor includedBorder;
    QColor excludedFill;
    QColor excludedBorder;
    QColor excludedText;
    // The tank's volume in its properties table.
    QColor volumeCellFill;
    // The amber box of the assembly conditions.
    QColor conditionsFill;
    QColor conditionsBorder;
    QColor conditionsTitle;
    // The signature block: the parties' captions and the lines under them.
    QColor signatureLabel;
    QColor signatureLine;
    PdfTextStyle title;
    PdfTextStyle figure;
    PdfTextStyle body;
    PdfTextStyle label;
    PdfTextStyle small;

    // Sizes are in points: the page is laid out at 72 units per inch.
    static PdfStyles create(const QString &regularFamily, const QString &boldFamily);
    static QFont font(const QString &family, qreal pointSize, bool bold);
};

} // namespace features::offers

#include "features/offers/services/parts/pdf_styles.h"
#include "features/features_namespace.h"

namespace features::offers {

QFont PdfStyles::font(const QString &family, qreal pointSize, bool bold)
{
    QFont f(family);
    f.setPointSizeF(pointSize);
    f.setWeight(bold ? QFont::Bold : QFont::Normal);
    // Exact glyph positions at every size: the document is not a screen.
    f.setHintingPreference(QFont::PreferNoHinting);
    // Plain glyphs from the character map: Inter's contextual alternates (raised brackets and
    // dashes beside capitals) and ligatures have no character of their own, so a reader copying
    // or searching the document's text would get the wrong characters for them.
    f.setStyleStrategy(QFont::StyleStrategy(QFont::PreferOutline | QFont::PreferNoShaping));
    return f;
}

PdfStyles PdfStyles::create(const QString &regularFamily, const QString &boldFamily)
{
    PdfStyles s;
    s.primary = QColor(0x1e3a8a);
    s.darkText = QColor(0x0f172a);
    s.noteText = QColor(0x1e293b);
    s.lightFill = QColor(0xf8fafc);
    s.includedFill = QColor(0xe0e7ff);
    s.grandTotalFill = QColor(0xf1f5f9);
    s.line = QColor(0xcbd5e1);
    s.includedBorder = QColor(0xc7d2fe);
    s.excludedFill = QColor(0xfef2f2);
    s.excludedBorder = QColor(0xfecaca);
    s.excludedText = QColor(0x991b1b);
    s.volumeCellFill = QColor(0xf1f5f9);
    s.conditionsFill = QColor(0xfffbeb);
    s.conditionsBorder = QColor(0xfde68a);
    s.conditionsTitle = QColor(0xb45309);
    s.signatureLabel = QColor(0x64748b);
    s.signatureLine = QColor(0x94a3b8);
    s.title = {font(boldFamily, 10, true), QColor(0x0f172a)};
    s.figure = {font(boldFamily, 9, true), QColor(0x1e293b)};
    s.body = {font(regularFamily, 8, false), QColor(0x475569)};
    s.label = {font(boldFamily, 8, true), QColor(0x1e293b)};
    s.small = {font(regularFamily, 7, false), QColor(0x475569)};
    return s;
}

} // namespace features::offers

/*
 * Creates fonts of the one family, sized in pixels or points; the overloads with a weight build on
 * those without.
 */
#include "ui/theme/app_fonts.h"

namespace ui {

namespace {

// Works on its own copy. Setting the weight also marks it as explicit, so a widget's inherited
// weight no longer replaces it.
QFont weighted(QFont font, QFont::Weight weight)
{
    font.setWeight(weight);
    return font;
}

} // namespace

QString AppFonts::family()
{
    return QStringLiteral("Inter");
}

QFont AppFonts::atPixels(int pixelSize)
{
    QFont font(family());
    font.setPixelSize(pixelSize);
    return font;
}

QFont AppFonts::atPoints(qreal pointSize)
{
    QFont font(family());
    font.setPointSizeF(pointSize);
    return font;
}

QFont AppFonts::atPixels(int pixelSize, QFont::Weight weight)
{
    return weighted(atPixels(pixelSize), weight);
}

QFont AppFonts::atPoints(qreal pointSize, QFont::Weight weight)
{
    return weighted(atPoints(pointSize), weight);
}

} // namespace ui

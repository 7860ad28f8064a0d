/*
 * Derives the disabled colour by scaling the existing alpha, so 0.8 becomes 0.4.
 */
#include "ui/theme/vyrel_color_scheme.h"
#include "ui/ui_namespace.h"

namespace ui {

QColor VyrelColorScheme::disabledForm(const QColor &color)
{
    QColor result = color;
    result.setAlphaF(color.alphaF() * 0.5f);
    return result;
}

} // namespace ui

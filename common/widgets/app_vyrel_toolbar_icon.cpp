/*
 * Paints one glyph in the theme's foreground colour, in a widget fixed to the glyph's size. Colour
 * and shift are looked up at each paint, while the size is settled on construction.
 */
#include "common/common_namespace.h"
#include "common/widgets/app_vyrel_toolbar_icon.h"

#include "ui/theme/vyrel_theme_scope.h"

#include <QPainter>

namespace common {

AppVyrelToolbarIcon::AppVyrelToolbarIcon(const AppIconData &icon, qreal size, QWidget *parent)
    : QWidget(parent)
    , icon_(icon)
    , size_(size)
{
    setFixedSize(sizeHint());
    // Presses on the glyph go to the widget beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

qreal AppVyrelToolbarIcon::verticalShift()
{
    return KorvalineVyrelTheme::isTouchPlatform() ? 0 : -1;
}

QSize AppVyrelToolbarIcon::sizeHint() const
{
    // A fractional size is rounded up: 17.5 takes 18 px.
    return QSize(qCeil(size_), qCeil(size_));
}

void AppVyrelToolbarIcon::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    AppDuziva::paint(p, QRectF(rect()).translated(0, verticalShift()), icon_, size_,
                     VyrelThemeScope::current().colors.foreground);
}

} // namespace common

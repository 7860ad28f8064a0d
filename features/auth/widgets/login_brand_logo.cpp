/*
 * Draws the brand icon at a fixed square size, asking at each repaint for a pixmap that suits the
 * current device pixel ratio, so it follows a change of screen scale.
 */
#include "features/auth/widgets/login_brand_logo.h"
#include "features/features_namespace.h"

#include "ui/theme/app_brand_icon.h"

#include <QPainter>

namespace features::auth {

LoginBrandLogo::LoginBrandLogo(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(kSize, kSize);
}

void LoginBrandLogo::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPixmap icon = AppBrandIcon::pixmap(kSize, devicePixelRatioF());
    p.drawPixmap(QRect(0, 0, kSize, kSize), icon);
}

} // namespace features::auth

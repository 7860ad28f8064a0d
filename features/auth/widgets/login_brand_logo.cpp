#include "features/auth/widgets/login_brand_logo.h"

#include "ui/theme/app_brand_icon.h"

#include <QPainter>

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

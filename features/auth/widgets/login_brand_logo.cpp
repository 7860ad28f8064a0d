#include "features/auth/widgets/login_brand_logo.h"

LoginBrandLogo::LoginBrandLogo(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(72, 72);
}

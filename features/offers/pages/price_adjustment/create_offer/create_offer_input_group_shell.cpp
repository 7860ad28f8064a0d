/*
 * Wraps one child widget in padding and paints a one-pixel rounded outline in the theme's border
 * colour around it, with no fill.
 */
#include "features/features_namespace.h"
#include "features/offers/pages/price_adjustment/create_offer/create_offer_input_group_shell.h"

#include "ui/theme/vyrel_theme_scope.h"

#include <QPainter>
#include <QVBoxLayout>

namespace features::offers {

namespace {
constexpr qreal kRadius = 10;
}

CreateOfferInputGroupShell::CreateOfferInputGroupShell(QWidget *child, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    column->addWidget(child);
    VyrelThemeScope::followTheme(this, [this] { update(); });
}

void CreateOfferInputGroupShell::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(VyrelThemeScope::current().colors.border, 1));
    p.setBrush(Qt::NoBrush);
    // The half-pixel inset keeps the whole pen stroke inside the widget: at a width of 100 the
    // line runs from 0.5 to 99.5.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
}

} // namespace features::offers

/*
 * Paints a short label on a rounded, tinted box that sizes itself to its text. The size hint and
 * the painting use the same font and the same padding, so a change to either has to be made in
 * both places. The label and colours are fixed at construction.
 */
#include "common/common_namespace.h"
#include "common/dashboard/dashboard_list_row_chip.h"

#include "ui/theme/app_fonts.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>
#include <QPainterPath>

namespace common {

DashboardListRowChip::DashboardListRowChip(const QString &label, const QColor &textColor,
                                           const QColor &background, int maxLines, bool centred,
                                           int fontWeight, QWidget *parent)
    : QWidget(parent)
    , label_(label)
    , textColor_(textColor)
    , background_(background)
    , maxLines_(std::max(maxLines, 1))
    , centred_(centred)
    , weight_(fontWeight)
{
    // The minimum size hint equals the size hint, so a layout neither stretches the chip nor
    // squeezes it below its text.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setAccessibleName(label);
}

QFont DashboardListRowChip::font_() const
{
    return AppFonts::atPixels(10, static_cast<QFont::Weight>(weight_));
}

QSize DashboardListRowChip::sizeHint() const
{
    // Rounded up: a label a fraction of a pixel wider than its box would be elided when painted.
    const QFontMetricsF m(font_());
    const int lineHeight = qRound(10 * 1.1) + 2;
    // The 14 and 6 are the paddings of paintEvent, 7 px at each side and 3 px above and below. A
    // label 40.3 px wide gives 41 + 14 = 55, and the height is 6 + 13 = 19.
    return QSize(int(std::ceil(m.horizontalAdvance(label_))) + 14, 6 + lineHeight);
}

void DashboardListRowChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 6, 6);
    p.fillPath(shape, background_);
    p.setFont(font_());
    p.setPen(textColor_);
    const QRect inner = rect().adjusted(7, 3, -7, -3);
    const QFontMetrics m(font_());
    p.drawText(inner, (centred_ ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter,
               m.elidedText(label_, Qt::ElideRight, inner.width() * maxLines_));
}

} // namespace common

/*
 * Measures and paints the completed badge through static functions that need no widget, so other
 * painting code can draw the same pill at any point. The widget form only wraps them for use in a
 * layout. Measuring and painting share the same constants, font and text, and must keep doing so
 * or the label no longer fits its pill.
 */
#include "features/assembly_plan/widgets/assembly_plan_completed_order_badge.h"

#include "core/localization/label_translation.h"
#include "ui/theme/app_assembly_plan_colors.h"
#include "ui/theme/app_duziva.h"
#include "ui/theme/korvaline_vyrel_icons.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

namespace features::assembly_plan {

namespace {

constexpr qreal kCompletedHeight = 20;
constexpr qreal kCompletedIcon = 12;
constexpr qreal kCompletedPadding = 7;
constexpr qreal kCompletedGap = 4;

QFont completedBadgeFont()
{
    // The theme supplies the family and the weight is raised, but the pixel size is fixed at 11 to
    // suit the fixed pill height.
    QFont font = VyrelThemeScope::current().typography.small().withWeight(600).font();
    font.setPixelSize(11);
    return font;
}

} // namespace

AssemblyPlanCompletedOrderBadge::AssemblyPlanCompletedOrderBadge(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("assemblyPlanCompletedBadge"));
    // Clicks and hovers go to the widget underneath, so the badge does not block the tile it sits
    // on.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text());
}

QString AssemblyPlanCompletedOrderBadge::text()
{
    return LabelTranslation::translate(QStringLiteral("order_status_completed"));
}

QSizeF AssemblyPlanCompletedOrderBadge::badgeSize()
{
    // Everything but the text adds up to 7 + 12 + 4 + 7 = 30, so a label 50 wide gives a pill of
    // 80 by 20.
    return QSizeF(kCompletedPadding + kCompletedIcon + kCompletedGap + QFontMetricsF(completedBadgeFont()).horizontalAdvance(text()) + kCompletedPadding, kCompletedHeight);
}

void AssemblyPlanCompletedOrderBadge::paint(QPainter &p, const QPointF &topLeft)
{
    const QRectF shape(topLeft, badgeSize());
    // The painter may belong to a caller, so its pen, brush, font and hints are restored at the
    // end.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ui::AppAssemblyPlanColors::completedBadge());
    p.drawRoundedRect(shape, kCompletedHeight / 2, kCompletedHeight / 2);
    const QColor ink = ui::AppAssemblyPlanColors::completedBadgeText();
    AppDuziva::paint(p, QRectF(shape.left() + kCompletedPadding, shape.top(), kCompletedIcon, kCompletedHeight),
                     KorvalineVyrelIcons::duziva(KorvalineVyrelIcons::Role::check), kCompletedIcon, ink);
    p.setFont(completedBadgeFont());
    p.setPen(ink);
    // The text starts 7 + 12 + 4 = 23 from the left edge. The rectangle is wider than needed,
    // which is harmless because the text is left-aligned.
    p.drawText(QRectF(shape.left() + kCompletedPadding + kCompletedIcon + kCompletedGap, shape.top(), shape.width(), kCompletedHeight),
               Qt::AlignLeft | Qt::AlignVCenter, text());
    p.restore();
}

QSize AssemblyPlanCompletedOrderBadge::sizeHint() const
{
    const QSizeF size = badgeSize();
    // Rounded up, since the size is fixed: a width of 80.3 cut to 80 would clip the pill's edge.
    return QSize(qCeil(size.width()), qCeil(size.height()));
}

void AssemblyPlanCompletedOrderBadge::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paint(p, QPointF(0, 0));
}

} // namespace features::assembly_plan

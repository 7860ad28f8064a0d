/*
 * Measures and paints the small mark that shows a day's state. The static badgeSize() and paint()
 * hold the logic and take the status as an argument, so the mark can be drawn with or without a
 * widget; the widget merely stores its values and forwards to them. Text, size and drawing each
 * test for a closed day first, so a closed day shows "!" even when it has jobs, and the three must
 * keep that order to agree.
 */
#include "features/assembly_plan/widgets/assembly_vyrel_month_status_badge.h"

#include "features/assembly_plan/widgets/assembly_plan_day_status.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

namespace features::assembly_plan {

namespace {

qreal statusBadgeHeight(bool compact, AssemblyVyrelMonthStatusBadge::Scale scale)
{
    if (scale == AssemblyVyrelMonthStatusBadge::Scale::overview)
        return compact ? 16 : 22;
    return compact ? 14 : 18;
}

QFont statusBadgeFont(qreal height)
{
    QFont font = VyrelThemeScope::current().typography.small().withWeight(700).font();
    // Digits take 60 percent of the height but at least 8 pixels: a height of 22 gives 13, and 14
    // gives 8. Measuring and painting share this font, so the pill fits what is drawn.
    font.setPixelSize(qMax(8, qRound(height * 0.6)));
    return font;
}

} // namespace

AssemblyVyrelMonthStatusBadge::AssemblyVyrelMonthStatusBadge(const AssemblyPlanDayStatus &status, bool compact,
                                                             Scale scale, QWidget *parent)
    : QWidget(parent)
    , status_(status)
    , compact_(compact)
    , scale_(scale)
{
    setObjectName(QStringLiteral("assemblyPlanStatusBadge"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString AssemblyVyrelMonthStatusBadge::text() const
{
    if (status_.isClosed)
        return QStringLiteral("!");
    return status_.isScheduled() ? QString::number(status_.scheduleCount) : QString();
}

QSize AssemblyVyrelMonthStatusBadge::sizeHint() const
{
    const QSizeF size = badgeSize(status_, compact_, scale_);
    // Rounded up so that a fractional pill width is not cut off at the widget's edge.
    return QSize(qCeil(size.width()), qCeil(size.height()));
}

QSizeF AssemblyVyrelMonthStatusBadge::badgeSize(const AssemblyPlanDayStatus &status, bool compact, Scale scale)
{
    const qreal height = statusBadgeHeight(compact, scale);
    if (status.isClosed || status.scheduleCount <= 9)
        return QSizeF(height, height);
    const QFontMetricsF metrics(statusBadgeFont(height));
    const qreal padding = height * 0.3;
    // At height 18 the padding is 5.4 a side, so digits 13 wide give a pill 23.8 wide. The qMax
    // stops narrow digits from making it slimmer than it is tall.
    return QSizeF(qMax(height, metrics.horizontalAdvance(QString::number(status.scheduleCount)) + 2 * padding), height);
}

void AssemblyVyrelMonthStatusBadge::paint(QPainter &p, const QRectF &rect, const AssemblyPlanDayStatus &status,
                                          bool compact, Scale scale)
{
    const ui::VyrelColorScheme &c = VyrelThemeScope::current().colors;
    const QColor accent = AssemblyPlanStatusColors::resolve(status).accent;
    const QSizeF size = badgeSize(status, compact, scale);
    // The mark keeps its own size and is centred in the given rectangle, not stretched to fill it.
    const QRectF shape(rect.center() - QPointF(size.width() / 2, size.height() / 2), size);
    const qreal radius = size.height() / 2;
    // The painter belongs to the caller, so pen, brush, font and hints are restored at the end.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(statusBadgeFont(size.height()));
    if (status.isClosed) {
        p.setPen(Qt::NoPen);
        p.setBrush(c.destructive);
        p.drawEllipse(shape);
        p.setPen(c.destructiveForeground);
        p.drawText(shape, Qt::AlignCenter, QStringLiteral("!"));
    } else if (!status.isScheduled()) {
        // Half of the 1 pixel pen falls outside the path; the inset keeps the ring within the
        // badge's size.
        const QRectF ring = shape.adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(status.isToday ? AssemblyPlanStatusColors::withAlpha(accent, 0.35) : c.border, 1));
        p.setBrush(status.isToday ? AssemblyPlanStatusColors::withAlpha(accent, 0.22) : AssemblyPlanStatusColors::withAlpha(c.background, 0.7));
        p.drawEllipse(ring);
    } else {
        p.setPen(Qt::NoPen);
        // Today gets a translucent accent fill with accent digits, other days a solid fill with
        // contrasting digits; fill and pen must change together to stay readable.
        p.setBrush(status.isToday ? AssemblyPlanStatusColors::withAlpha(accent, 0.22) : c.primary);
        p.drawRoundedRect(shape, radius, radius);
        p.setPen(status.isToday ? accent : c.primaryForeground);
        p.drawText(shape, Qt::AlignCenter, QString::number(status.scheduleCount));
    }
    p.restore();
}

void AssemblyVyrelMonthStatusBadge::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paint(p, QRectF(rect()), status_, compact_, scale_);
}

} // namespace features::assembly_plan

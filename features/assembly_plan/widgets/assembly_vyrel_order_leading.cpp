/*
 * Paints the narrow leading column of an order row, top to bottom: an optional work order badge, a
 * box with the volume, the material label and an optional official mark. The constructor reduces
 * the order to the few values needed, so the widget does not follow later changes to the order.
 * sizeHint() and paintEvent() walk the same stack with the same heights and gaps, so a change to
 * one must be made in the other or the lower lines get cut off. The badge's size and drawing are
 * static and can be used without a widget.
 */
#include "features/assembly_plan/widgets/assembly_vyrel_order_leading.h"

#include "common/dashboard/list_material_badge_style.h"
#include "core/localization/label_translation.h"
#include "core/utils/locale_number_helper.h"
#include "features/offers/domain/offer_material_type.h"
#include "ui/theme/app_list_badge_colors.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

namespace features::assembly_plan {

namespace {

constexpr qreal kLeadingGap = 6;
constexpr qreal kLeadingVolumeHeight = 44;
constexpr qreal kWorkOrderBadgeRadius = 6;
const QMarginsF kWorkOrderBadgePadding(6, 3, 6, 3);

// Sets the size in pixels over the theme style's own, so the fixed heights here do not depend on
// the theme's text sizes.
QFont leadingFont(const ui::VyrelTextStyle &style, int pixels, int weight)
{
    QFont font = style.withWeight(weight).font();
    font.setPixelSize(pixels);
    return font;
}

QFont workOrderNumberFont()
{
    return leadingFont(VyrelThemeScope::current().typography.p(), 13, 700);
}

QFont workOrderRevisionFont()
{
    return leadingFont(VyrelThemeScope::current().typography.small(), 9, 600);
}

QFont leadingSmallFont(int weight = 600)
{
    return leadingFont(VyrelThemeScope::current().typography.small(), 11, weight);
}

} // namespace

// The volume is formatted here with two decimals for the given language, so another language needs
// a new widget. Without the badge flag, badge_ stays empty and takes up no space.
AssemblyVyrelOrderLeading::AssemblyVyrelOrderLeading(const orders::Order &order, const QString &languageCode,
                                                     bool showWorkOrderBadge, QWidget *parent)
    : QWidget(parent)
    , badge_(showWorkOrderBadge ? orders::OrderWorkOrderDisplay::listLeadingBadge(order) : std::nullopt)
    , volume_(LocaleNumberHelper::format(languageCode, order.volume, 2))
    , material_(offers::listMaterialTypeLabel(order.isStainless, order.material))
    , stainless_(offers::isStainlessMaterial(order.isStainless, order.material))
    , official_(order.isOfficial)
{
    setObjectName(QStringLiteral("assemblyPlanOrderLeading"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The wider of the two lines sets the width and their heights add up. A number 40 by 16 over a
// revision 30 by 11 gives 40 + 12 = 52 wide and 27 + 6 = 33 high.
QSizeF AssemblyVyrelOrderLeading::workOrderBadgeSize(const orders::OrderWorkOrderBadge &badge)
{
    const QFontMetricsF number(workOrderNumberFont());
    qreal width = number.horizontalAdvance(badge.number);
    qreal height = number.height();
    if (badge.revisionLine) {
        const QFontMetricsF revision(workOrderRevisionFont());
        width = qMax(width, revision.horizontalAdvance(*badge.revisionLine));
        height += revision.height();
    }
    return QSizeF(width + kWorkOrderBadgePadding.left() + kWorkOrderBadgePadding.right(), height + kWorkOrderBadgePadding.top() + kWorkOrderBadgePadding.bottom());
}

void AssemblyVyrelOrderLeading::paintWorkOrderBadge(QPainter &p, const QPointF &topLeft,
                                                    const orders::OrderWorkOrderBadge &badge)
{
    const AppTintedBadgeColors colors = AppListBadgeColors::workOrderNumber(VyrelThemeScope::isDark());
    // The size is recomputed from the same fonts used below, so the text fits the shape without
    // the caller passing a size.
    const QRectF shape(topLeft, workOrderBadgeSize(badge));
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colors.background);
    p.drawRoundedRect(shape, kWorkOrderBadgeRadius, kWorkOrderBadgeRadius);
    p.setPen(colors.text);
    const QRectF inner = shape.marginsRemoved(kWorkOrderBadgePadding);
    const QFontMetricsF number(workOrderNumberFont());
    p.setFont(workOrderNumberFont());
    p.drawText(QRectF(inner.left(), inner.top(), inner.width(), number.height()), Qt::AlignCenter, badge.number);
    if (badge.revisionLine) {
        p.setFont(workOrderRevisionFont());
        // What remains under the number is exactly the revision's line height, because
        // workOrderBadgeSize() added it for this line.
        p.drawText(QRectF(inner.left(), inner.top() + number.height(), inner.width(), inner.height() - number.height()),
                   Qt::AlignCenter, *badge.revisionLine);
    }
    p.restore();
}

QSize AssemblyVyrelOrderLeading::sizeHint() const
{
    qreal height = kLeadingVolumeHeight;
    if (badge_)
        height += workOrderBadgeSize(*badge_).height() + kLeadingGap;
    const QFontMetricsF small(leadingSmallFont());
    // Two material lines are reserved even for a short label, so the height does not depend on
    // wrapping. With a 14 pixel line the bare column is 44 + 6 + 28 = 78 high, and the official
    // mark adds 6 + 14 to make 98.
    height += kLeadingGap + small.height() * 2;
    if (official_)
        height += kLeadingGap + small.height();
    return QSize(kWidth, qCeil(height));
}

void AssemblyVyrelOrderLeading::paintEvent(QPaintEvent *)
{
    const ui::VyrelColorScheme &c = VyrelThemeScope::current().colors;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    qreal y = 0;
    if (badge_) {
        const QSizeF size = workOrderBadgeSize(*badge_);
        // Centres the badge; one wider than the column starts at the left edge instead of at a
        // negative x, which would cut off the start of the number.
        paintWorkOrderBadge(p, QPointF(qMax<qreal>(0, (kWidth - size.width()) / 2), y), *badge_);
        y += size.height() + kLeadingGap;
    }
    const QRectF box(0, y, kWidth, kLeadingVolumeHeight);
    p.setPen(Qt::NoPen);
    p.setBrush(c.muted);
    p.drawRoundedRect(box, 10, 10);
    QFont volume = leadingFont(VyrelThemeScope::current().typography.p(), 14, 700);
    const QFontMetricsF volumeMetrics(volume);
    const QFontMetricsF small(leadingSmallFont(500));
    // Centres the volume and its unit as one block: lines of 18 and 14 in the 44 pixel box leave
    // 12, so the text starts 6 below the box's top.
    const qreal contentTop = box.top() + (box.height() - volumeMetrics.height() - small.height()) / 2;
    p.setFont(volume);
    p.setPen(c.foreground);
    // The volume is shortened with an ellipsis rather than wrapped, keeping 2 pixels free on
    // either side.
    p.drawText(QRectF(box.left() + 2, contentTop, box.width() - 4, volumeMetrics.height()), Qt::AlignCenter,
               volumeMetrics.elidedText(volume_, Qt::ElideRight, box.width() - 4));
    p.setFont(leadingSmallFont(500));
    p.setPen(c.mutedForeground);
    p.drawText(QRectF(box.left(), contentTop + volumeMetrics.height(), box.width(), small.height()), Qt::AlignCenter,
               QStringLiteral("m³"));
    y += kLeadingVolumeHeight + kLeadingGap;

    // Back to the 600 weight that sizeHint() measures with; the 500 weight above applies only to
    // the unit inside the fixed-height box.
    const QFontMetricsF material(leadingSmallFont());
    p.setFont(leadingSmallFont());
    p.setPen(ListMaterialBadgeStyle::colors(stainless_).text);
    p.drawText(QRectF(0, y, kWidth, material.height() * 2), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, material_);
    // Advances by both reserved lines whether or not the label wrapped, so the official mark sits
    // where sizeHint() made room for it.
    y += material.height() * 2;
    if (official_) {
        y += kLeadingGap;
        p.setPen(c.primary);
        // Translated at each paint, unlike the volume and material texts, which are fixed at
        // construction.
        p.drawText(QRectF(0, y, kWidth, material.height()), Qt::AlignHCenter | Qt::AlignTop,
                   material.elidedText(LabelTranslation::translate(QStringLiteral("status_official")), Qt::ElideRight, kWidth));
    }
}

} // namespace features::assembly_plan

/*
 * Builds an order's day tile once, in the constructor, as a stack of text blocks beside a child
 * widget that holds the leading column. Measuring and painting both run off that same stack, so a
 * line added in the constructor changes the height, the drawing and the accessible name together.
 * The horizontal split is worked out separately in heightForWidth and paintEvent, and the two must
 * agree or text will wrap differently from how it was measured. Taps and drags go to the drag
 * helper, which receives the tap callback.
 */
#include "features/assembly_plan/widgets/assembly_vyrel_order_tile.h"

#include "core/localization/label_translation.h"
#include "features/assembly_plan/utils/assembly_plan_item_display.h"
#include "features/assembly_plan/widgets/assembly_plan_completed_order_badge.h"
#include "features/assembly_plan/widgets/assembly_plan_tile_drag.h"
#include "features/assembly_plan/widgets/assembly_vyrel_order_leading.h"
#include "features/orders/domain/rules/order_assembly_occupancy.h"
#include "features/orders/domain/rules/order_production_stage_resolver.h"
#include "features/orders/domain/rules/order_work_order_display.h"
#include "ui/theme/app_assembly_plan_colors.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QPainter>
#include <QtMath>

namespace features::assembly_plan {

namespace {

constexpr int kOrderTilePadding = 12;
constexpr int kOrderTileColumnGap = 12;

// The pixel size is set last so that it replaces whatever size the theme's paragraph style
// carries; only the family and the asked-for weight come from there.
QFont orderTileFont(int pixels, int weight)
{
    QFont font = VyrelThemeScope::current().typography.p().withWeight(weight).font();
    font.setPixelSize(pixels);
    return font;
}

} // namespace

// The initialisers depend on member order: completed_ is declared before drag_, which reads it to
// decide whether dragging is allowed. The leading column is built with its own badge switched off,
// because the badge goes at the top of the text column here.
AssemblyVyrelOrderTile::AssemblyVyrelOrderTile(const orders::Order &order, const QString &dateKey,
                                               const QString &languageCode, bool mayDrag, std::function<void()> onTap,
                                               QWidget *parent)
    : QWidget(parent)
    , order_(order)
    , completed_(orders::OrderProductionStageResolver::isFullyCompleted(order))
    , leading_(new AssemblyVyrelOrderLeading(order, languageCode, false, this))
    // A finished order keeps its day: it is never picked up, whatever the caller allows.
    , drag_(new AssemblyPlanTileDrag(this, {AssemblyPlanDragMime::Kind::order, order.id, dateKey}, mayDrag && !completed_,
                                     std::move(onTap)))
{
    setObjectName(QStringLiteral("assemblyPlanOrderTile"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    const ui::VyrelColorScheme &c = VyrelThemeScope::current().colors;
    if (const std::optional<orders::OrderWorkOrderBadge> badge = orders::OrderWorkOrderDisplay::listLeadingBadge(order)) {
        AssemblyPlanTextBlocks::Block block;
        // The badge paints itself, so this text is there for the accessible name: the number, then
        // a space and the revision if there is one.
        block.text = badge->number + (badge->revisionLine ? QLatin1Char(' ') + *badge->revisionLine : QString());
        block.customHeight = AssemblyVyrelOrderLeading::workOrderBadgeSize(*badge).height();
        // The badge is captured by value because the optional it comes from ends with this if,
        // while the block paints much later.
        block.paint = [badge = *badge](QPainter &p, const QRectF &rect) {
            AssemblyVyrelOrderLeading::paintWorkOrderBadge(p, rect.topLeft(), badge);
        };
        blocks_.add(std::move(block));
        blocks_.addGap(2);
    }
    blocks_.add({order.customerTitle, orderTileFont(14, 600), c.foreground, 3});
    if (const std::optional<QString> address = AssemblyPlanItemDisplay::orderAddressLine(order))
        blocks_.add({*address, orderTileFont(12, 400), c.mutedForeground, 1});
    // Without a work-order number the order still gets a line, taken from the list label.
    if (!order.workOrderNumber)
        blocks_.add({orders::OrderWorkOrderDisplay::listLabel(order), orderTileFont(12, 500), c.foreground, 1});
    if (completed_) {
        blocks_.addGap(2);
        AssemblyPlanTextBlocks::Block block;
        block.text = AssemblyPlanCompletedOrderBadge::text();
        block.customHeight = AssemblyPlanCompletedOrderBadge::badgeSize().height();
        block.paint = [](QPainter &p, const QRectF &rect) { AssemblyPlanCompletedOrderBadge::paint(p, rect.topLeft()); };
        blocks_.add(std::move(block));
    }
    if (const std::optional<QString> days = orders::OrderAssemblyOccupancy::dayCountLabel(order))
        blocks_.add({*days, orderTileFont(12, 600), c.primary, 1});
    if (order.isOnHold)
        blocks_.add({LabelTranslation::translate(QStringLiteral("assembly_plan_on_hold_label")), orderTileFont(12, 600),
                     c.destructive, 1});
    // Must come after the last block is added, since the name is a snapshot of the stack at this
    // moment.
    setAccessibleName(blocks_.accessibleText());
}

// The tile is as tall as the taller of its two columns, plus padding. At width 360 the text gets
// 360 - 24 - 64 - 12 = 260; with text 50.3 high and a leading column of 40, the result is 51 + 24
// = 75. The floor of 40 keeps a very narrow or zero width from measuring text against a negative
// one.
int AssemblyVyrelOrderTile::heightForWidth(int width) const
{
    const qreal textWidth = width - 2 * kOrderTilePadding - AssemblyVyrelOrderLeading::kWidth - kOrderTileColumnGap;
    const qreal text = blocks_.height(qMax<qreal>(40, textWidth));
    return qCeil(qMax<qreal>(text, leading_->sizeHint().height())) + 2 * kOrderTilePadding;
}

QSize AssemblyVyrelOrderTile::sizeHint() const
{
    return QSize(360, heightForWidth(360));
}

// Only the width of the leading column is fixed; it keeps its hinted height and stays at the top
// when the text beside it is taller.
void AssemblyVyrelOrderTile::resizeEvent(QResizeEvent *)
{
    leading_->setGeometry(kOrderTilePadding, kOrderTilePadding, AssemblyVyrelOrderLeading::kWidth, leading_->sizeHint().height());
}

void AssemblyVyrelOrderTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (completed_)
        p.fillRect(rect(), ui::AppAssemblyPlanColors::completedOrderOverlay(VyrelThemeScope::isDark()));
    // Text starts at 12 + 64 + 12 = 88 and ends one padding short of the right edge, which at
    // width 360 leaves the same 260 that heightForWidth measured.
    const qreal left = kOrderTilePadding + AssemblyVyrelOrderLeading::kWidth + kOrderTileColumnGap;
    blocks_.paint(p, QPointF(left, kOrderTilePadding), width() - left - kOrderTilePadding);
}

} // namespace features::assembly_plan

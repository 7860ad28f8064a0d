/*
 * Draws a reservation as a single padded column of text blocks: title, kind, then any detail
 * lines. The constructor fills the blocks, and measuring, painting and the accessible name all
 * read from them afterwards. The reservation is fixed at construction, so a changed one needs a
 * new tile.
 */
#include "features/assembly_plan/widgets/assembly_vyrel_reservation_tile.h"

#include "features/assembly_plan/utils/assembly_plan_item_display.h"
#include "features/assembly_plan/widgets/assembly_plan_tile_drag.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QPainter>
#include <QtMath>

namespace features::assembly_plan {

namespace {

constexpr int kReservationTilePadding = 12;

QFont reservationTileFont(int pixels, int weight)
{
    QFont font = VyrelThemeScope::current().typography.p().withWeight(weight).font();
    font.setPixelSize(pixels);
    return font;
}

} // namespace

// The drag payload takes its day from the reservation itself. Whether it can be dragged is
// entirely the caller's decision, since no state of the reservation is checked here.
AssemblyVyrelReservationTile::AssemblyVyrelReservationTile(const AssemblyReservation &reservation,
                                                           const std::optional<orders::Order> &linkedOrder,
                                                           bool mayDrag, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent)
    , reservation_(reservation)
    , drag_(new AssemblyPlanTileDrag(this, {AssemblyPlanDragMime::Kind::reservation, reservation.id, reservation.reservationDate},
                                     mayDrag, std::move(onTap)))
{
    setObjectName(QStringLiteral("assemblyPlanReservationTile"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    const ui::VyrelColorScheme &c = VyrelThemeScope::current().colors;
    const bool dayBlock = reservation.type == AssemblyReservationType::dayBlock;
    blocks_.add({AssemblyPlanItemDisplay::reservationTitle(reservation), reservationTileFont(14, 600), c.foreground, 2});
    // A day block's kind is shown in the destructive colour to set it apart from an ordinary
    // placeholder, which stays muted.
    blocks_.add({AssemblyPlanItemDisplay::reservationTypeLabel(reservation.type).toUpper(), reservationTileFont(11, 600),
                 dayBlock ? c.destructive : c.mutedForeground, 1});
    // An empty list simply adds no blocks, leaving the title and kind.
    for (const QString &line : AssemblyPlanItemDisplay::reservationDetailLines(linkedOrder, reservation))
        blocks_.add({line, reservationTileFont(12, 400), c.mutedForeground, 2});
    setAccessibleName(blocks_.accessibleText());
}

// The padding is taken off the width before measuring and added back to the height afterwards: at
// 360 the text is measured at 336, and a text height of 48.2 gives 49 + 24 = 73. At width 50 the
// remaining 26 is raised to 40, so the text is never measured at a tiny or negative width.
int AssemblyVyrelReservationTile::heightForWidth(int width) const
{
    return qCeil(blocks_.height(qMax(40, width - 2 * kReservationTilePadding))) + 2 * kReservationTilePadding;
}

QSize AssemblyVyrelReservationTile::sizeHint() const
{
    return QSize(360, heightForWidth(360));
}

void AssemblyVyrelReservationTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Uses the same padding on both sides as heightForWidth, so lines wrap as they were measured.
    blocks_.paint(p, QPointF(kReservationTilePadding, kReservationTilePadding), width() - 2 * kReservationTilePadding);
}

} // namespace features::assembly_plan

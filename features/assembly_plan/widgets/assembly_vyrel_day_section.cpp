/*
 * Shows one day as a card and takes the items dropped on it. The constructor builds the header,
 * the closed-day summary and one slot per scheduled item. Each drag event then resolves its
 * payload anew, checks whether dropping is allowed at that moment and looks for a target, first
 * the slot under the pointer and then the card, which sets the insertion line or the glow. A drop
 * turns the target into an index and starts a detached task that places the item, so saving goes
 * on after the event handler has returned.
 */
#include "features/assembly_plan/widgets/assembly_vyrel_day_section.h"

#include "common/widgets/app_snack_bar.h"
#include "common/widgets/vyrel_item_group.h"
#include "core/localization/label_translation.h"
#include "core/utils/detached_task.h"
#include "features/assembly_plan/utils/assembly_plan_grouping.h"
#include "features/assembly_plan/utils/assembly_plan_policy.h"
#include "features/assembly_plan/widgets/assembly_plan_day_status.h"
#include "features/assembly_plan/widgets/assembly_vyrel_closed_day_summary.h"
#include "features/assembly_plan/widgets/assembly_vyrel_day_header_row.h"
#include "features/assembly_plan/widgets/assembly_vyrel_day_item_slot.h"
#include "features/assembly_plan/widgets/assembly_vyrel_order_tile.h"
#include "features/assembly_plan/widgets/assembly_vyrel_reservation_tile.h"
#include "features/auth/utils/current_user.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace features::assembly_plan {

namespace {

// This space around the card is kept free even without a drag, so the glow can appear without
// moving the layout.
constexpr int kGlowMargin = 6;
constexpr qreal kSectionRadius = 18;
constexpr int kStripeWidth = 4;
constexpr int kSectionPadding = 14;

// Runs a drop to its end. A failure leaves the day as it was shown before, and the user is told
// that nothing was saved instead of seeing the tile jump back without a word.
QCoro::Task<void> placeDropped(QPointer<QWidget> window, AssemblyPlanDayContext context,
                               AssemblyPlanOrderDrag::Payload payload, QString dateKey, qsizetype index)
{
    // The arguments are taken by value because the coroutine can go on after the drop handler has
    // returned, when references to the handler's locals would dangle.
    bool failed = false;
    try {
        // The call and the await both stand inside the try, so an exception from either counts as
        // a failed drop.
        QCoro::Task<bool> placing = context.placeItem(std::move(payload), dateKey, index);
        co_await std::move(placing);
    } catch (const std::exception &error) {
        qDebug().noquote() << "Assembly plan drop failed:" << error.what();
        failed = true;
    } catch (...) {
        qDebug().noquote() << "Assembly plan drop failed";
        failed = true;
    }
    // The window may have been destroyed during the await; the QPointer is then null and no
    // message is shown.
    if (failed && window)
        AppSnackBar::show(window, LabelTranslation::translate(QStringLiteral("assembly_plan_nothing_saved")),
                          AppSnackBarType::alert);
}

} // namespace

AssemblyVyrelDaySection::AssemblyVyrelDaySection(AssemblyPlanDayContext context, const AssemblyPlanDayGroup &group,
                                                 const QString &languageCode, bool mayWrite, bool isToday,
                                                 QWidget *parent)
    : QWidget(parent)
    , context_(std::move(context))
    , group_(group)
    , languageCode_(languageCode)
    , mayWrite_(mayWrite)
    , isToday_(isToday)
{
    setObjectName(QStringLiteral("assemblyPlanDaySection"));
    setProperty("dateKey", group.dateKey);
    // Without the right Qt sends this widget no drag events at all. With it, mayDropNow() still
    // checks again during the drag.
    setAcceptDrops(mayWrite_);

    const QList<std::pair<qsizetype, AssemblyPlanItem>> entries = AssemblyPlanDaySchedule::scheduleEntries(group.items);
    auto *column = new QVBoxLayout(this);
    // The left margin is 6 + 4 + 14 = 24 and the right one 6 + 14 = 20, so the content keeps the
    // same distance from the stripe as from the far edge.
    column->setContentsMargins(kGlowMargin + kStripeWidth + kSectionPadding, kGlowMargin + 12,
                               kGlowMargin + kSectionPadding, kGlowMargin + 12);
    column->setSpacing(10);
    const QString dateKey = group.dateKey;
    header_ = new AssemblyVyrelDayHeaderRow(dateKey, isToday, group.isClosed, entries.size(), mayWrite,
                                            [add = context_.addReservation, dateKey] {
                                                if (add)
                                                    add(dateKey);
                                            });
    column->addWidget(header_);
    // The summary exists only when the day has a block to show; otherwise summary_ stays null.
    if (const std::optional<AssemblyReservation> block = AssemblyPlanDaySchedule::primaryDayBlock(group.items)) {
        summary_ = new AssemblyVyrelClosedDaySummary(*block, [open = context_.openReservation, reservation = *block] {
            if (open)
                open(reservation);
        });
        column->addWidget(summary_);
    }
    // A day without entries has no slots and a null items_, so only the card itself can take a
    // drop.
    if (!entries.isEmpty()) {
        items_ = new common::VyrelItemGroup;
        items_->setObjectName(QStringLiteral("assemblyPlanDayItems"));
        items_->setFramed(true);
        // The index is the item's place in the full group.items, not in entries. The slot looks up
        // its id and works out insert positions with it, so a running counter would go wrong once
        // the schedule leaves an item out.
        for (const auto &[index, item] : entries) {
            auto *slot = new AssemblyVyrelDayItemSlot(mayWrite, group_, index, buildTile(item));
            slots_ << slot;
            items_->addRow(slot);
        }
        column->addWidget(items_);
    }
}

// The callbacks hold copies of the order or reservation and of the function to call, not a pointer
// to the section, so they do not depend on its lifetime.
QWidget *AssemblyVyrelDaySection::buildTile(const AssemblyPlanItem &item)
{
    if (const AssemblyPlanOrderItem *orderItem = item.orderItem()) {
        const orders::Order &order = orderItem->order();
        // Dragging needs both the day's write right and a policy that lets the current user move
        // this very order.
        const bool mayDrag = mayWrite_ && AssemblyPlanPolicy::canDragOrder(order, auth::CurrentUser::get());
        return new AssemblyVyrelOrderTile(order, group_.dateKey, languageCode_, mayDrag,
                                          [open = context_.openOrder, order] {
                                              if (open)
                                                  open(order);
                                          });
    }
    // Relies on an item that is not an order being a reservation.
    const AssemblyReservation &reservation = item.reservationItem()->reservation();
    // Stays empty when the reservation names no order, when the context has no lookup, or when the
    // lookup finds nothing.
    std::optional<orders::Order> linked;
    if (reservation.orderId && context_.orderById)
        linked = context_.orderById(*reservation.orderId);
    return new AssemblyVyrelReservationTile(reservation, linked, mayWrite_, [open = context_.openReservation, reservation] {
        if (open)
            open(reservation);
    });
}

// Null when no slot shows the id, which can also happen for an item that belongs to the day but is
// not among its scheduled entries.
AssemblyVyrelDayItemSlot *AssemblyVyrelDaySection::slotFor(const QString &id) const
{
    for (AssemblyVyrelDayItemSlot *slot : slots_)
        if (slot->itemId() == id)
            return slot;
    return nullptr;
}

QColor AssemblyVyrelDaySection::stripeColor() const
{
    const ui::VyrelColorScheme &c = VyrelThemeScope::current().colors;
    if (group_.isClosed)
        return c.destructive;
    return isToday_ ? c.primary : c.border;
}

void AssemblyVyrelDaySection::paintEvent(QPaintEvent *)
{
    const ui::VyrelColorScheme &c = VyrelThemeScope::current().colors;
    QColor tint = c.background;
    QColor outline = c.border;
    // Closed is tested before today, as in stripeColor(), so stripe, tint and outline agree on a
    // day that is both.
    if (group_.isClosed) {
        tint = AssemblyPlanStatusColors::withAlpha(c.destructive, 0.06);
        outline = AssemblyPlanStatusColors::withAlpha(c.destructive, 0.35);
    } else if (isToday_) {
        tint = AssemblyPlanStatusColors::withAlpha(c.primary, 0.05);
        outline = AssemblyPlanStatusColors::withAlpha(c.primary, 0.4);
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(kGlowMargin, kGlowMargin, -kGlowMargin, -kGlowMargin);
    if (glowing_) {
        const QColor glow = AssemblyPlanStatusColors::withAlpha(c.primary, 0.28);
        // Draws three rings from the outside in. For i = 6, 4, 2 the factor is about 0.14, 0.43
        // and 0.71, so the glow fades outwards. Each ring is 2 px wide and centred i - 1 px
        // outside the card, so the rings touch without gaps and the outermost ends at the widget's
        // edge.
        for (int i = kGlowMargin; i > 0; i -= 2) {
            QColor ring = glow;
            ring.setAlphaF(glow.alphaF() * (1.0f - static_cast<float>(i) / (kGlowMargin + 1)));
            p.setPen(QPen(ring, 2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(card.adjusted(-i + 1, -i + 1, i - 1, i - 1), kSectionRadius + i, kSectionRadius + i);
        }
        p.setPen(QPen(glow, 2));
        p.drawRoundedRect(card, kSectionRadius, kSectionRadius);
    }
    QPainterPath shape;
    shape.addRoundedRect(card, kSectionRadius, kSectionRadius);
    // The background goes under the tint, which is far too thin to cover what lies behind. It also
    // hides the inner half of the glow line drawn on the card's edge.
    p.fillPath(shape, c.background);
    p.fillPath(shape, tint);
    p.save();
    // The clip gives the straight stripe the card's rounded corners. It is undone before the
    // outline, whose pen would otherwise be cut at the edge.
    p.setClipPath(shape);
    p.fillRect(QRectF(card.left(), card.top(), kStripeWidth, card.height()), stripeColor());
    p.restore();
    p.setPen(QPen(outline, 1));
    p.setBrush(Qt::NoBrush);
    // The half-pixel inset puts the 1 px pen on pixel centres, so the straight edges stay sharp.
    p.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), kSectionRadius, kSectionRadius);
}

bool AssemblyVyrelDaySection::canAcceptCrossDay(const AssemblyPlanOrderDrag::Payload &payload) const
{
    if (AssemblyPlanOrderDrag::isCompletedOrder(payload))
        return false;
    // A payload without a known source day is refused here, though a slot may still accept it by
    // its id.
    const std::optional<QString> source = AssemblyPlanDropPayload::sourceDateKey(payload);
    return source && *source != group_.dateKey;
}

// Asked on every enter, move and drop, because the busy state and the right can change while a
// drag is under way. The context's own check, if set, replaces the general policy.
bool AssemblyVyrelDaySection::mayDropNow() const
{
    if (!mayWrite_)
        return false;
    if (context_.isBusy && context_.isBusy())
        return false;
    return context_.mayWrite ? context_.mayWrite() : AssemblyPlanPolicy::canWriteReservations(auth::CurrentUser::get());
}

AssemblyVyrelDaySection::Target AssemblyVyrelDaySection::targetAt(const QPoint &position,
                                                                  const AssemblyPlanOrderDrag::Payload &payload) const
{
    // childAt() gives the deepest widget, such as a label inside a tile, so the walk goes up
    // through the parents until it meets a slot or the section.
    for (QWidget *w = childAt(position); w && w != this; w = w->parentWidget()) {
        if (auto *slot = qobject_cast<AssemblyVyrelDayItemSlot *>(w)) {
            if (slot->canAccept(payload))
                return Target{slot, false};
            // The nearest slot has refused, so the card is asked instead. An item held over its
            // own tile fails both tests, as the slot sees its own id and the card its own day, and
            // the target stays empty.
            break;
        }
    }
    Target target;
    target.section = canAcceptCrossDay(payload);
    return target;
}

void AssemblyVyrelDaySection::showHover(const Target &target, const AssemblyPlanOrderDrag::Payload &payload)
{
    // Every slot is visited, so the line leaves the previous slot in the same pass that shows it
    // on the new one.
    for (AssemblyVyrelDayItemSlot *slot : slots_)
        slot->showInsertionLine(slot == target.slot ? std::optional(slot->edgeFor(payload)) : std::nullopt);
    if (glowing_ != target.section) {
        glowing_ = target.section;
        update();
    }
}

void AssemblyVyrelDaySection::clearHover()
{
    // The empty payload is enough here: with no target slot, edgeFor() is not called.
    showHover(Target{}, std::monostate());
}

void AssemblyVyrelDaySection::dragEnterEvent(QDragEnterEvent *event)
{
    const AssemblyPlanOrderDrag::Payload payload = AssemblyPlanDropPayload::resolve(event->mimeData(), context_);
    if (!mayDropNow() || std::holds_alternative<std::monostate>(payload)) {
        event->ignore();
        return;
    }
    // Taken in wherever it enters, so the moves over the day arrive; each move then decides
    // whether the spot under the pointer takes it.
    showHover(targetAt(event->position().toPoint(), payload), payload);
    event->acceptProposedAction();
}

void AssemblyVyrelDaySection::dragMoveEvent(QDragMoveEvent *event)
{
    const AssemblyPlanOrderDrag::Payload payload = AssemblyPlanDropPayload::resolve(event->mimeData(), context_);
    // When dropping is not allowed right now the target is empty, which also clears a line or glow
    // left from an earlier move.
    const Target target = mayDropNow() ? targetAt(event->position().toPoint(), payload) : Target{};
    showHover(target, payload);
    if (target)
        event->acceptProposedAction();
    else
        event->ignore();
}

void AssemblyVyrelDaySection::dragLeaveEvent(QDragLeaveEvent *)
{
    clearHover();
}

void AssemblyVyrelDaySection::dropEvent(QDropEvent *event)
{
    const AssemblyPlanOrderDrag::Payload payload = AssemblyPlanDropPayload::resolve(event->mimeData(), context_);
    const Target target = mayDropNow() ? targetAt(event->position().toPoint(), payload) : Target{};
    // Done after the target is found but before the early return, because no leave event follows a
    // drop and a refused one would otherwise keep its marks.
    clearHover();
    if (!target || !context_.placeItem) {
        event->ignore();
        return;
    }
    // A drop on the card itself goes to the end: in a day of four items it gets index 4.
    const qsizetype index = target.slot ? target.slot->insertIndexFor(payload) : group_.items.size();
    event->acceptProposedAction();
    // The task gets the window and copies of the rest, not the section, so it can finish and
    // report a failure even if this card has been replaced by then.
    DetachedTask::start(placeDropped(QPointer<QWidget>(window()), context_, payload, group_.dateKey, index));
}

} // namespace features::assembly_plan

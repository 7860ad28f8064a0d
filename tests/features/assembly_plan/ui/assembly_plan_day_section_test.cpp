/*
 * Checks how the day cards of the assembly plan take drops, start drags and show closed days, by
 * sending Qt events straight to the cards. A test sets the recorder's orders and reservations and
 * then calls show(), because the cards are built from what the recorder answers at that moment. A
 * drag is either run through the tile's own drag helper or shortened to its payload as mime data.
 * What the cards ask for ends up in the recorder, and the tests read it back there, waiting where
 * the request can come after the drop.
 */
#include "core/localization/label_count_translation.h"
#include "common/widgets/app_elided_label.h"
#include "features/assembly_plan/widgets/assembly_vyrel_closed_day_summary.h"
#include "features/assembly_plan/widgets/assembly_vyrel_day_header_row.h"
#include "features/assembly_plan/widgets/assembly_vyrel_order_tile.h"
#include "features/assembly_plan/widgets/assembly_vyrel_reservation_tile.h"
#include "tests/features/assembly_plan/ui/assembly_plan_screen_fixture.h"

#include <QAbstractButton>
#include <QDrag>
#include <QGraphicsOpacityEffect>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

using namespace assemblyplanscreen;

// Day cards of the week of 6 May 2024 side by side in a window, drawn from a recorder that
// stands in for the plan: it answers the lookups and keeps what the cards asked for.
class AssemblyPlanDaySectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The language, the signed-in user and the drag executor are process-wide, so TearDown has
        // to put back whatever SetUp and the tests change.
        LabelTranslation::setCurrentLanguage(QStringLiteral("en"));
        auth::CurrentUser::setForTesting(planner());
        // The last argument sets the order within a day, so Monday reads a, b, c, d. Tests rely on
        // the positions: b is index 1, d is index 3, and x sits at plan_.orders[4].
        plan_.orders = {plannedOrder(QStringLiteral("a"), QStringLiteral("Aras Enerji"), {kMonday}, 1),
                        plannedOrder(QStringLiteral("b"), QStringLiteral("Bora Tekstil"), {kMonday}, 2),
                        plannedOrder(QStringLiteral("c"), QStringLiteral("Ceren Gıda"), {kMonday}, 3),
                        plannedOrder(QStringLiteral("d"), QStringLiteral("Demir Yapı"), {kMonday}, 4),
                        plannedOrder(QStringLiteral("x"), QStringLiteral("Xanthos Otel"), {kTuesday}, 1)};
    }
    void TearDown() override
    {
        // The window goes first, so that no card is left while the user and the language change
        // under it.
        window_.reset();
        // A test's executor captures that test's locals by reference, so it has to be gone before
        // another drag could call it.
        AssemblyPlanTileDrag::setExecutorForTesting({});
        auth::CurrentUser::setForTesting(std::nullopt);
        LabelTranslation::setCurrentLanguage(QStringLiteral("tr"));
    }

    // Monday's and Tuesday's cards, built for a user with or without the right to plan.
    void show(bool mayWrite = true)
    {
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        monday_ = new AssemblyVyrelDaySection(plan_.context(), plan_.day(kMonday), QStringLiteral("en"), mayWrite, false);
        tuesday_ = new AssemblyVyrelDaySection(plan_.context(), plan_.day(kTuesday), QStringLiteral("en"), mayWrite, true);
        // The layout makes both cards children of the page, so monday_ and tuesday_ are non-owning
        // pointers, valid for as long as the page lives.
        column->addWidget(monday_);
        column->addWidget(tuesday_);
        column->addStretch(1);
        window_ = std::make_unique<NavigatorWindow>(page, QSize(700, 1400));
    }

    // Takes the payload from the tile's own drag helper without running a drag, so it also works
    // for a tile that may not be dragged. The id must belong to a tile of the given card, and the
    // caller owns the result.
    static QMimeData *mimeOf(AssemblyVyrelDaySection *section, const QString &id)
    {
        QWidget *tile = section->slotFor(id)->tile();
        auto *drag = tile->findChild<AssemblyPlanTileDrag *>();
        return drag->payload().toMimeData();
    }

    // The day's ids after the recorded drop, as the plan would place them.
    QStringList placedIds(const PlanRecorder::Placement &placement) const
    {
        const AssemblyPlanDayGroup day = plan_.day(placement.dateKey);
        orders::Order moved;
        for (const orders::Order &o : plan_.orders)
            if (o.id == placement.id)
                moved = o;
        QStringList ids;
        // The index counts positions with the moved item still in the day. For b dropped after d
        // in a, b, c, d it is 4, one past d at 3, and the result is a, c, d, b. For x from Tuesday
        // at index 2 nothing leaves the list, and the result is a, b, x, c, d.
        for (const AssemblyPlanItem &item : AssemblyPlanReorder::placeItem(AssemblyPlanOrderItem(moved), day.items, placement.index))
            ids << item.id();
        return ids;
    }

    PlanRecorder plan_;
    std::unique_ptr<NavigatorWindow> window_;
    AssemblyVyrelDaySection *monday_ = nullptr;
    AssemblyVyrelDaySection *tuesday_ = nullptr;
};

TEST_F(AssemblyPlanDaySectionTest, DropsLandAfterTheTargetGoingDownBeforeItGoingUpAndNowhereOnThemselves)
{
    show();
    struct Case {
        const char *name;
        QString dragged;
        bool fromTuesday;
        // A tile of Monday to drop on, or empty for Monday's header.
        QString onto;
        // Empty when the drop has to be refused; order is then empty too, as the loop moves on
        // before reading it.
        std::optional<qsizetype> index;
        QStringList order;
        // The line expected on the target's slot while hovering. Header cases have no slot to ask,
        // so their value isn't read.
        std::optional<AssemblyVyrelDayItemSlot::Edge> line;
    };
    using Edge = AssemblyVyrelDayItemSlot::Edge;
    // Going down, the index is the target's own plus one: d is at 3, so 4. Going up or coming from
    // another day it is the target's own: b gives 1, c gives 2. On the header it is the number of
    // items, 4.
    const QList<Case> cases = {
        {"second onto fourth lands after it", QStringLiteral("b"), false, QStringLiteral("d"), 4,
         {"a", "c", "d", "b"}, Edge::bottom},
        {"fourth onto second lands before it", QStringLiteral("d"), false, QStringLiteral("b"), 1,
         {"a", "d", "b", "c"}, Edge::top},
        {"onto itself does nothing", QStringLiteral("b"), false, QStringLiteral("b"), std::nullopt, {}, std::nullopt},
        {"its own day's header does nothing", QStringLiteral("b"), false, QString(), std::nullopt, {}, std::nullopt},
        {"another day's item onto a tile lands before it", QStringLiteral("x"), true, QStringLiteral("c"), 2,
         {"a", "b", "x", "c", "d"}, Edge::top},
        {"another day's item onto the header goes last", QStringLiteral("x"), true, QString(), 4,
         {"a", "b", "c", "d", "x"}, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared per case, so that the size check below counts this case's drop alone.
        plan_.placements.clear();
        // The events below keep a bare pointer to this data, so it has to live until the drop has
        // been handled.
        std::unique_ptr<QMimeData> mime(mimeOf(c.fromTuesday ? tuesday_ : monday_, c.dragged));
        QWidget *target = c.onto.isEmpty() ? static_cast<QWidget *>(monday_->header()) : monday_->slotFor(c.onto);
        const QPoint at = centreIn(monday_, target);

        // Enter, move and drop come in the order Qt delivers them, sent one by one so that the
        // line and the glow can be looked at between move and drop.
        QDragEnterEvent enter(at, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(monday_, &enter);
        QDragMoveEvent move(at, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(monday_, &move);
        // While it hovers: the line on the slot that takes it, the glow when the card does.
        if (!c.onto.isEmpty()) {
            EXPECT_EQ(monday_->slotFor(c.onto)->insertionLine(), c.line);
        }
        // The card glows when it takes the item itself. Over a tile the line shows instead, and b
        // over its own day's header gets no glow either.
        EXPECT_EQ(monday_->isGlowing(), c.onto.isEmpty() && c.index.has_value());
        EXPECT_EQ(move.isAccepted(), c.index.has_value());
        QDropEvent drop(QPointF(at), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(monday_, &drop);
        EXPECT_FALSE(monday_->isGlowing());

        // The placement may be recorded after the drop event returns. A refused case has nothing
        // to wait for, so its condition holds at once.
        ASSERT_TRUE(testsupport::waitUntil([&] { return !c.index || !plan_.placements.isEmpty(); }));
        if (!c.index) {
            EXPECT_TRUE(plan_.placements.isEmpty());
            continue;
        }
        ASSERT_EQ(plan_.placements.size(), 1);
        EXPECT_EQ(plan_.placements.first().dateKey, kMonday);
        EXPECT_EQ(plan_.placements.first().index, *c.index);
        EXPECT_EQ(placedIds(plan_.placements.first()), c.order);
    }
}

TEST_F(AssemblyPlanDaySectionTest, ALongPressLiftsTheTileAndItsDropCarriesOnlyIds)
{
    show();
    QWidget *tile = tuesday_->slotFor(QStringLiteral("x"))->tile();
    auto *drag = tile->findChild<AssemblyPlanTileDrag *>();
    ASSERT_NE(drag, nullptr);

    // A quick tap opens the order; a press that moves away before the hold starts no drag.
    QTest::mouseClick(tile, Qt::LeftButton, Qt::NoModifier, tile->rect().center());
    EXPECT_EQ(plan_.openedOrders, QStringList{QStringLiteral("x")});
    QTest::mousePress(tile, Qt::LeftButton, Qt::NoModifier, tile->rect().center());
    EXPECT_TRUE(drag->longPressTimer()->isActive());
    EXPECT_EQ(drag->longPressTimer()->interval(), 500);
    // Moving 40 pixels away before the 500 milliseconds are over stops the timer, and the release
    // after it is no tap either: the list of opened orders stays at one.
    QTest::mouseMove(tile, tile->rect().center() + QPoint(40, 0));
    EXPECT_FALSE(drag->longPressTimer()->isActive());
    QTest::mouseRelease(tile, Qt::LeftButton, Qt::NoModifier, tile->rect().center() + QPoint(40, 0));
    EXPECT_EQ(plan_.openedOrders.size(), 1);

    // Filled in while the drag runs, because the fading is gone again afterwards. It stays empty
    // if the tile has no opacity effect, which would fail the comparison with 0.35.
    std::optional<qreal> ghostOpacity;
    qreal raisedWidth = 0;
    QByteArray carried;
    // Runs in place of the drag's own blocking loop. While it runs, the faded tile, the raised
    // picture and the mime data can be looked at, and it makes the drop before reporting a move,
    // as a real drag would.
    AssemblyPlanTileDrag::setExecutorForTesting([&](QDrag *running) {
        if (auto *effect = qobject_cast<QGraphicsOpacityEffect *>(tile->graphicsEffect()))
            ghostOpacity = effect->opacity();
        // The device-independent size takes the screen's pixel ratio out. Four elevations come off
        // for the room the picture leaves around the tile, so that the tile's own width remains.
        raisedWidth = running->pixmap().deviceIndependentSize().width() - 4 * AssemblyPlanTileDrag::kRaisedElevation;
        carried = running->mimeData()->data(QString::fromLatin1(AssemblyPlanDragMime::kMimeType));
        EXPECT_TRUE(dropOn(monday_, running->mimeData(), centreIn(monday_, monday_->slotFor(QStringLiteral("a")))));
        return Qt::MoveAction;
    });
    QTest::mousePress(tile, Qt::LeftButton, Qt::NoModifier, QPoint(30, 20));
    // The hold is over: the timer's own timeout starts the drag, no waiting.
    QMetaObject::invokeMethod(drag->longPressTimer(), "timeout");
    QTest::mouseRelease(tile, Qt::LeftButton, Qt::NoModifier, QPoint(30, 20));

    EXPECT_EQ(ghostOpacity, 0.35);
    // The raised tile takes at most 85 percent of the navigator's width, with half a pixel for
    // rounding: 595.5 for a navigator 700 wide.
    EXPECT_LE(raisedWidth, 0.85 * window_->navigator->width() + 0.5);
    EXPECT_GT(raisedWidth, 0);
    EXPECT_EQ(tile->graphicsEffect(), nullptr);
    EXPECT_EQ(plan_.openedOrders.size(), 1); // the release that ends a drag is no tap
    const QJsonObject json = QJsonDocument::fromJson(carried).object();
    // QJsonObject gives its keys sorted, hence this order. A further field in the payload, such as
    // the customer's name, would fail here.
    EXPECT_EQ(json.keys(), (QStringList{QStringLiteral("id"), QStringLiteral("kind"), QStringLiteral("sourceDateKey")}));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !plan_.placements.isEmpty(); }));
    EXPECT_EQ(plan_.placements.first().id, QStringLiteral("x"));
    EXPECT_EQ(plan_.placements.first().sourceDateKey, kTuesday);
    // Coming from Tuesday, x lands before the tile it is dropped on, and a is Monday's first,
    // hence 0.
    EXPECT_EQ(plan_.placements.first().index, 0);
}

TEST_F(AssemblyPlanDaySectionTest, WithoutTheRightNothingIsADropTargetOrDraggableButTapsStillOpen)
{
    plan_.reservations = {reservation(QStringLiteral("block"), kMonday, AssemblyReservationType::dayBlock, QStringLiteral("Holiday"))};
    show(false);
    for (AssemblyVyrelDaySection *section : {monday_, tuesday_}) {
        EXPECT_FALSE(section->acceptDrops());
        EXPECT_EQ(section->header()->addButton(), nullptr);
        // The helper is on the tile even without the right and answers that it may not drag. That
        // is why a payload can still be taken from it below.
        for (AssemblyVyrelDayItemSlot *slot : section->itemSlots())
            EXPECT_FALSE(slot->tile()->findChild<AssemblyPlanTileDrag *>()->mayDrag());
    }
    std::unique_ptr<QMimeData> mime(mimeOf(tuesday_, QStringLiteral("x")));
    EXPECT_FALSE(dropOn(monday_, mime.get(), centreIn(monday_, monday_->header())));
    EXPECT_FALSE(dropOn(monday_, mime.get(), centreIn(monday_, monday_->slotFor(QStringLiteral("a")))));

    QWidget *tile = monday_->slotFor(QStringLiteral("a"))->tile();
    // The press starts no timer here, so the release makes it a plain tap that opens the order.
    QTest::mousePress(tile, Qt::LeftButton, Qt::NoModifier, tile->rect().center());
    EXPECT_FALSE(tile->findChild<AssemblyPlanTileDrag *>()->longPressTimer()->isActive());
    QTest::mouseRelease(tile, Qt::LeftButton, Qt::NoModifier, tile->rect().center());
    QTest::mouseClick(monday_->summary(), Qt::LeftButton);
    EXPECT_EQ(plan_.openedOrders, QStringList{QStringLiteral("a")});
    EXPECT_EQ(plan_.openedReservations, QStringList{QStringLiteral("block")});
    EXPECT_TRUE(plan_.placements.isEmpty());
}

// The cards are built with the right and the recorder changes afterwards, so a refusal comes from
// asking the plan at drop time and not from the flag given to the constructor.
TEST_F(AssemblyPlanDaySectionTest, ARightLostOrABusyPlanRefusesTheDropAtTheMomentOfUse)
{
    show();
    std::unique_ptr<QMimeData> mime(mimeOf(tuesday_, QStringLiteral("x")));
    plan_.mayWrite = false;
    EXPECT_FALSE(dropOn(monday_, mime.get(), centreIn(monday_, monday_->header())));
    plan_.mayWrite = true;
    plan_.busy = true;
    EXPECT_FALSE(dropOn(monday_, mime.get(), centreIn(monday_, monday_->slotFor(QStringLiteral("b")))));
    plan_.busy = false;
    // A drag from elsewhere that names nothing of the plan.
    AssemblyPlanDragMime foreign{AssemblyPlanDragMime::Kind::order, QStringLiteral("no-such-order"), kTuesday};
    // Well-formed data of the plan's own type, so the card has to look the id up and find nothing.
    std::unique_ptr<QMimeData> unknown(foreign.toMimeData());
    EXPECT_FALSE(dropOn(monday_, unknown.get(), centreIn(monday_, monday_->header())));
    // The text is the id of a real order, but plain text isn't the plan's mime type, so it must
    // not count.
    QMimeData text;
    text.setText(QStringLiteral("x"));
    EXPECT_FALSE(dropOn(monday_, &text, centreIn(monday_, monday_->header())));
    // Lets work queued by the drops run, so that a late placement would show up in the check.
    QCoreApplication::processEvents();
    EXPECT_TRUE(plan_.placements.isEmpty());
}

TEST_F(AssemblyPlanDaySectionTest, AFinishedOrderStaysWhereItIs)
{
    // Index 4 is x on Tuesday. It is finished before show(), since the tiles are drawn from the
    // order as it is then.
    plan_.orders[4] = completedOrder(plan_.orders[4]);
    show();
    auto *tile = qobject_cast<AssemblyVyrelOrderTile *>(tuesday_->slotFor(QStringLiteral("x"))->tile());
    ASSERT_NE(tile, nullptr);
    EXPECT_TRUE(tile->isCompleted());
    EXPECT_TRUE(tile->text().contains(LabelTranslation::translate(QStringLiteral("order_status_completed"))));
    EXPECT_FALSE(tile->drag()->mayDrag());
    // Even a drag of it made elsewhere is refused by the cards and the tiles.
    std::unique_ptr<QMimeData> mime(tile->drag()->payload().toMimeData());
    EXPECT_FALSE(dropOn(monday_, mime.get(), centreIn(monday_, monday_->header())));
    EXPECT_FALSE(dropOn(monday_, mime.get(), centreIn(monday_, monday_->slotFor(QStringLiteral("c")))));
    QCoreApplication::processEvents();
    EXPECT_TRUE(plan_.placements.isEmpty());
}

TEST_F(AssemblyPlanDaySectionTest, AFailedDropSaysNothingWasSaved)
{
    show();
    plan_.failPlacement = true;
    std::unique_ptr<QMimeData> mime(mimeOf(tuesday_, QStringLiteral("x")));
    // The drop is accepted although its placement is going to fail: the card answers the event
    // first, and the failure arrives later as a toast.
    EXPECT_TRUE(dropOn(monday_, mime.get(), centreIn(monday_, monday_->header())));
    EXPECT_TRUE(testsupport::waitUntil(
        [] { return currentToastText() == LabelTranslation::translate(QStringLiteral("assembly_plan_nothing_saved")); }));
}

TEST_F(AssemblyPlanDaySectionTest, AClosedDayShowsItsFirstBlockAndStillOffersToAdd)
{
    plan_.reservations = {reservation(QStringLiteral("block-1"), kMonday, AssemblyReservationType::dayBlock, QStringLiteral("  Bayram  ")),
                          reservation(QStringLiteral("block-2"), kMonday, AssemblyReservationType::dayBlock, QStringLiteral("Second"))};
    // Later times put this block behind block-1, which makes block-1 the one the summary shows.
    plan_.reservations[1].sortAt = orderfixtures::at(5000);
    plan_.reservations[1].createdAt = orderfixtures::at(5000);
    show();
    ASSERT_NE(monday_->summary(), nullptr);
    EXPECT_EQ(monday_->summary()->text(), QStringLiteral("Bayram"));
    EXPECT_EQ(monday_->summary()->dayBlock().id, QStringLiteral("block-1"));
    EXPECT_EQ(monday_->itemSlots().size(), 4); // the blocks are no tiles
    EXPECT_EQ(monday_->stripeColor(), VyrelThemeScope::current().colors.destructive);
    EXPECT_EQ(tuesday_->stripeColor(), VyrelThemeScope::current().colors.primary);
    auto statusOf = [](AssemblyVyrelDaySection *section) {
        // The full text and not what is drawn, so the check doesn't depend on whether the label is
        // cut short at this width.
        return static_cast<common::AppElidedLabel *>(section->header()->statusLabel())->fullText();
    };
    EXPECT_EQ(statusOf(monday_), LabelTranslation::translate(QStringLiteral("assembly_plan_day_blocked_banner")));
    EXPECT_EQ(statusOf(tuesday_), core::LabelCountTranslation::translate(QStringLiteral("assembly_plan_day_job_count"), 1));
    ASSERT_NE(monday_->header()->addButton(), nullptr);
    monday_->header()->addButton()->click();
    EXPECT_EQ(plan_.added, QStringList{kMonday});

    // An unnamed block is called a day block.
    plan_.reservations = {reservation(QStringLiteral("block-3"), kWednesday, AssemblyReservationType::dayBlock)};
    // Built on its own, since the cards in the window were made from the earlier reservations. It
    // has no parent and goes at the end of the test.
    AssemblyVyrelDaySection wednesday(plan_.context(), plan_.day(kWednesday), QStringLiteral("en"), true, false);
    EXPECT_EQ(wednesday.summary()->text(), LabelTranslation::translate(QStringLiteral("assembly_plan_day_block_title")));
}

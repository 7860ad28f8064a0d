/*
 * Draws placeholder outlines for three order pages out of grey blocks. Small builders each return
 * one parentless piece, such as a titled card or a button shape, and every page constructor lists
 * its pieces with the gap that follows each. fill() then takes over that list: it stacks the
 * pieces in a scroll area, wraps the whole in one shimmer scope and installs it on the page.
 * Nothing is loaded or updated here, so a page is complete once its constructor returns.
 */
#include "features/features_namespace.h"
#include "features/orders/detail/widgets/order_detail_page_skeleton.h"

#include "common/dashboard/dashboard_list_card.h"
#include "common/lists/gradient_skeleton_block.h"
#include "common/lists/skeleton_shimmer_scope.h"
#include "common/widgets/app_list_divider.h"
#include "common/widgets/vyrel_item_group.h"
#include "features/orders/detail/widgets/order_skeleton_blocks.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace features::orders {

namespace {

constexpr int kMaxWidth = 520;

// A title bar above a group of identical info rows. titleFraction goes to the title block and
// varies between cards so that they don't all look alike; rows is the number of lines, and 0 would
// leave just the title and an empty group.
QWidget *sectionCard(qreal titleFraction, int rows)
{
    auto *section = new QWidget;
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(OrderSkeletonBlocks::sectionTitle(titleFraction, 6));
    auto *group = new VyrelItemGroup;
    for (int i = 0; i < rows; ++i)
        group->addRow(OrderSkeletonBlocks::infoRow(6));
    column->addWidget(group);
    return section;
}

QWidget *actionButton()
{
    return new GradientSkeletonBlock(std::nullopt, 44, 14);
}

// Outline of a link entry: a 22 by 22 block for the icon, held at the top, beside two text lines
// of different length. The text column has the only stretch, so it takes the width the icon
// leaves.
QWidget *linkRow()
{
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(16, 14, 16, 14);
    line->setSpacing(12);
    line->addWidget(new GradientSkeletonBlock(22, 22, 6), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(OrderSkeletonBlocks::fraction(0.46, 13, 6));
    texts->addWidget(OrderSkeletonBlocks::fraction(0.28, 12, 6));
    line->addLayout(texts, 1);
    return row;
}

QWidget *currencyToolbar()
{
    auto *row = new QWidget;
    row->setFixedHeight(44);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    // The leading stretch takes the spare width and pushes both blocks to the right edge. The
    // second block is 44 high, as tall as the row, and the thin one is centred against it.
    line->addStretch(1);
    line->addWidget(new GradientSkeletonBlock(72, 12, 6), 0, Qt::AlignVCenter);
    line->addWidget(new GradientSkeletonBlock(132, 44, 8));
    return row;
}

// Outline of a table: one 32 high header block, then six rows. A divider goes in front of each
// row, the first included, because the header stands above it.
QWidget *materialList()
{
    auto *section = new QWidget;
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(OrderSkeletonBlocks::sectionTitle(0.42, 6));
    auto *list = new QWidget;
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    rows->addWidget(new GradientSkeletonBlock(std::nullopt, 32, 0));
    for (int i = 0; i < 6; ++i) {
        rows->addWidget(new AppListDivider);
        auto *row = new QWidget;
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(16, 4, 16, 4);
        line->setSpacing(8);
        // The stretches 4, 2 and 2 shape the columns. In a row 320 wide, the margins take 32 and
        // the two gaps 16, which leaves 272: about 136 for the first column and 68 for each of the
        // others.
        line->addWidget(new GradientSkeletonBlock(std::nullopt, 12, 6), 4);
        line->addWidget(new GradientSkeletonBlock(std::nullopt, 12, 6), 2);
        line->addWidget(new GradientSkeletonBlock(std::nullopt, 12, 6), 2);
        rows->addWidget(row);
    }
    column->addWidget(new DashboardListCard(list, {}, QMargins(), std::nullopt, false));
    return section;
}

QWidget *isometricPanel()
{
    auto *section = new QWidget;
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(OrderSkeletonBlocks::sectionTitle(0.28, 6));
    column->addWidget(new DashboardListCard(new GradientSkeletonBlock(std::nullopt, 260, 8), {}, QMargins(8, 8, 8, 8),
                                            std::nullopt, false));
    return section;
}

// The pieces in a column at most 520 wide inside a bouncing scroll, all shimmering together.
void fill(QWidget *page, const QString &objectName, const QList<std::pair<QWidget *, int>> &pieces)
{
    page->setObjectName(objectName);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 24);
    column->setSpacing(0);
    for (const auto &[piece, gapAfter] : pieces) {
        // The limit sits on each piece rather than on the content, which can then fill the whole
        // viewport. With 16 of margin on either side, a viewport 400 wide leaves 368 for a piece,
        // and 520 is reached from 552 on.
        piece->setMaximumWidth(kMaxWidth);
        column->addWidget(piece);
        // Layout spacing is 0, so these gaps are the only space between pieces. The last piece
        // passes 0 and is followed by the bottom margin of 24 alone.
        if (gapAfter > 0)
            column->addSpacing(gapAfter);
    }
    // Takes up the height left over in a tall window, so that the pieces stay at the top instead
    // of being spread out.
    column->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    scroll->setWidget(content);
    auto *frame = new QVBoxLayout(page);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(new SkeletonShimmerScope(scroll));
    // The attribute also covers child widgets, so setting it on the page is enough to keep mouse
    // events from the scroll area and the blocks.
    page->setAttribute(Qt::WA_TransparentForMouseEvents);
}

} // namespace

OrderAccountingDetailPageSkeleton::OrderAccountingDetailPageSkeleton(QWidget *parent)
    : QWidget(parent)
{
    fill(this, QStringLiteral("orderAccountingDetailPageSkeleton"),
         {{sectionCard(0.28, 4), 16}, {currencyToolbar(), 12}, {sectionCard(0.42, 10), 16}, {sectionCard(0.34, 2), 16},
          {sectionCard(0.28, 3), 16}, {actionButton(), 0}});
}

OrderRevisionDetailPageSkeleton::OrderRevisionDetailPageSkeleton(QWidget *parent)
    : QWidget(parent)
{
    // The links card is put together by hand because sectionCard can only produce info rows. It
    // uses the same title spacing of 6, and it is finished before fill() takes it as the fourth
    // piece.
    auto *links = new QWidget;
    auto *linksColumn = new QVBoxLayout(links);
    linksColumn->setContentsMargins(0, 0, 0, 0);
    linksColumn->setSpacing(6);
    linksColumn->addWidget(OrderSkeletonBlocks::sectionTitle(0.34, 6));
    auto *card = new QWidget;
    auto *cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(0, 0, 0, 0);
    cardColumn->setSpacing(0);
    cardColumn->addWidget(linkRow());
    cardColumn->addWidget(new AppListDivider);
    cardColumn->addWidget(linkRow());
    linksColumn->addWidget(new DashboardListCard(card, {}, QMargins(), std::nullopt, false));
    fill(this, QStringLiteral("orderRevisionDetailPageSkeleton"),
         {{sectionCard(0.28, 3), 16}, {sectionCard(0.42, 4), 16}, {sectionCard(0.42, 4), 16}, {links, 16},
          {sectionCard(0.42, 2), 12}, {actionButton(), 12}, {actionButton(), 0}});
}

OrderWorkOrderDetailPageSkeleton::OrderWorkOrderDetailPageSkeleton(QWidget *parent)
    : QWidget(parent)
{
    fill(this, QStringLiteral("orderWorkOrderDetailPageSkeleton"),
         {{sectionCard(0.34, 4), 16}, {materialList(), 16}, {isometricPanel(), 16}, {actionButton(), 0}});
}

} // namespace features::orders

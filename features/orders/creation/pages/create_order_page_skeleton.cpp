/*
 * Stacks skeleton blocks in the order of the real create-order form: two titled cards, a title
 * with a control, a text area and a button. The helpers return widgets without a parent, and the
 * constructor's column adopts them. That column then goes through the same width limiter, margins
 * and scroll area as the real form, inside one shimmer scope. It reads no data, so row counts and
 * title widths are fixed numbers.
 */
#include "features/orders/creation/pages/create_order_page_skeleton.h"

#include "common/dashboard/dashboard_list_card.h"
#include "common/inputs/form_card_width_limiter.h"
#include "common/widgets/inset_padded_scroll_area.h"
#include "common/lists/gradient_skeleton_block.h"
#include "common/lists/skeleton_shimmer_scope.h"
#include "features/orders/creation/pages/order_create_section_card.h"
#include "features/orders/detail/widgets/order_skeleton_blocks.h"
#include "ui/glass/app_view_insets.h"
#include "ui/theme/app_ui_layout_constants.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace features::orders {

namespace {

constexpr int kMaxContentWidth = 520;

// Mirrors OrderCreateSectionCard: 6 between title and card, and the same divider widget before
// each row but the first, so 3 rows get 2 dividers and 4 rows get 3.
QWidget *sectionCard(qreal titleFraction, int rows)
{
    auto *card = new QWidget;
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(OrderSkeletonBlocks::sectionTitle(titleFraction));
    auto *stack = new QWidget;
    auto *stackLayout = new QVBoxLayout(stack);
    stackLayout->setContentsMargins(0, 0, 0, 0);
    stackLayout->setSpacing(0);
    for (int i = 0; i < rows; ++i) {
        if (i > 0)
            stackLayout->addWidget(new OrderCreateRowDivider);
        stackLayout->addWidget(OrderSkeletonBlocks::infoRow());
    }
    column->addWidget(new DashboardListCard(stack, {}, QMargins(), std::nullopt, false));
    return card;
}

QWidget *textArea()
{
    auto *area = new QWidget;
    auto *column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(OrderSkeletonBlocks::fraction(0.3, 12));
    column->addWidget(new GradientSkeletonBlock(std::nullopt, 96, 8));
    return area;
}

QWidget *actionButton()
{
    return new GradientSkeletonBlock(std::nullopt, 44, 14);
}

} // namespace

CreateOrderPageSkeleton::CreateOrderPageSkeleton(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("createOrderPageSkeleton"));
    // The attribute covers the children too, so mouse events pass to whatever lies behind the
    // placeholder.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *pieces = new QWidget;
    auto *column = new QVBoxLayout(pieces);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(sectionCard(0.34, 3));
    // The gaps from here to the notes, 16, 16, 8 and 16, are those of the real form and should
    // change with it.
    column->addSpacing(16);
    column->addWidget(sectionCard(0.28, 4));
    column->addSpacing(16);
    column->addWidget(OrderSkeletonBlocks::sectionTitle(0.22));
    column->addSpacing(8);
    column->addWidget(new GradientSkeletonBlock(std::nullopt, 36, 8));
    column->addSpacing(16);
    column->addWidget(textArea());
    column->addSpacing(12);
    column->addWidget(actionButton());

    auto *content = new QWidget;
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->addWidget(new FormCardWidthLimiter(pieces, kMaxContentWidth));
    contentLayout->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The scope goes around the whole scroll area, so a single one covers all the blocks.
    layout->addWidget(new SkeletonShimmerScope(new InsetPaddedScrollArea(content, QMargins(16, 16, 16, 24), QString())));
}

} // namespace features::orders

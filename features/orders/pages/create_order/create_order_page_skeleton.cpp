/*
 * Lays out placeholder blocks in the shape of a form: two titled cards of rows, a titled field, a
 * text area and a button. The builder functions return widgets without a parent, which the layouts
 * and wrappers they are handed to then hold. The finished column is limited in width, put in a
 * scroll area that pads it by the view insets, and wrapped in the shimmer scope.
 */
#include "features/orders/pages/create_order/create_order_page_skeleton.h"

#include "common/dashboard/dashboard_list_card.h"
#include "common/inputs/form_card_width_limiter.h"
#include "common/lists/gradient_skeleton_block.h"
#include "common/lists/skeleton_shimmer_scope.h"
#include "features/orders/pages/create_order/order_create_section_card.h"
#include "ui/glass/app_view_insets.h"
#include "ui/theme/app_ui_layout_constants.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace features::orders {

namespace {

constexpr int kMaxContentWidth = 520;

// A block `height` high over `fraction` of the width, left-aligned.
QWidget *fractionBlock(qreal fraction, qreal height, std::optional<qreal> radius = std::nullopt)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Stretch factors are whole numbers, so the fraction becomes a share of 100: 0.34 gives 34 to
    // the block and 66 to the empty rest. Rounding matters because a product can land just under a
    // whole number, as 0.29 * 100 does, and a plain cast would lose one.
    const int share = int(std::lround(fraction * 100));
    layout->addWidget(new GradientSkeletonBlock(std::nullopt, height, radius), share);
    layout->addStretch(100 - share);
    return row;
}

QWidget *sectionTitle(qreal fraction)
{
    auto *title = fractionBlock(fraction, 12);
    // Leaves 4 below the block, to which sectionCard adds its column spacing of 6.
    title->setContentsMargins(4, 0, 0, 4);
    return title;
}

// A label block 12×108, then the value at 0.42 of what is left, right-aligned.
QWidget *infoRow()
{
    auto *row = new QWidget;
    row->setMinimumHeight(40);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 8, 16, 8);
    layout->setSpacing(12);
    layout->addWidget(new GradientSkeletonBlock(108, 12));
    // The two stretch factors divide what the fixed label leaves: of 200 spare, 116 stay empty and
    // 84 go to the value.
    layout->addStretch(58);
    layout->addWidget(new GradientSkeletonBlock(std::nullopt, 12), 42);
    return row;
}

QWidget *sectionCard(qreal titleFraction, int rows)
{
    auto *card = new QWidget;
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(sectionTitle(titleFraction));
    auto *stack = new QWidget;
    auto *stackLayout = new QVBoxLayout(stack);
    stackLayout->setContentsMargins(0, 0, 0, 0);
    stackLayout->setSpacing(0);
    for (int i = 0; i < rows; ++i) {
        // Dividers go only between rows: 3 rows get 2, and a single row gets none.
        if (i > 0)
            stackLayout->addWidget(new OrderCreateRowDivider);
        stackLayout->addWidget(infoRow());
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
    column->addWidget(fractionBlock(0.3, 12));
    column->addWidget(new GradientSkeletonBlock(std::nullopt, 96, 8));
    return area;
}

QWidget *actionButton()
{
    return new GradientSkeletonBlock(std::nullopt, 44, 14);
}

// The page's scroll spacing, kept clear of the header drawn over it.
class SkeletonScroll : public QScrollArea {
public:
    explicit SkeletonScroll(QWidget *content)
    {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        viewport()->setAutoFillBackground(false);
        content->setAutoFillBackground(false);
        setWidget(content);
        // Must follow setWidget, because relayout reads widget(). The call is needed for the first
        // padding, as the event handler below only reacts to later changes.
        relayout();
    }

protected:
    bool event(QEvent *event) override
    {
        // The padding is worked out again on any dynamic property change of this scroll area,
        // whichever property it was, so that it follows the current insets.
        if (event->type() == QEvent::DynamicPropertyChange)
            relayout();
        return QScrollArea::event(event);
    }

private:
    void relayout()
    {
        // Content without a layout gets no padding, so its layout has to be in place before the
        // scroll area is built, as the constructor below sees to.
        if (auto *layout = widget()->layout())
            layout->setContentsMargins(AppUiLayoutConstants::scrollPaddingWithTopInset(AppViewInsets::of(this), QMargins(16, 16, 16, 24)));
    }
};

} // namespace

CreateOrderPageSkeleton::CreateOrderPageSkeleton(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("createOrderPageSkeleton"));
    // Keeps mouse events from this widget and its children, so the placeholder cannot be pressed
    // or dragged.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *pieces = new QWidget;
    auto *column = new QVBoxLayout(pieces);
    column->setContentsMargins(0, 0, 0, 0);
    // With no spacing of its own, the column gets its gaps from the explicit addSpacing calls,
    // which lets them differ: 16 between sections, 8 under a title, 12 above the button.
    column->setSpacing(0);
    column->addWidget(sectionCard(0.34, 3));
    column->addSpacing(16);
    column->addWidget(sectionCard(0.28, 4));
    column->addSpacing(16);
    column->addWidget(sectionTitle(0.22));
    column->addSpacing(8);
    column->addWidget(new GradientSkeletonBlock(std::nullopt, 36, 8));
    column->addSpacing(16);
    column->addWidget(textArea());
    column->addSpacing(12);
    column->addWidget(actionButton());

    auto *content = new QWidget;
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->addWidget(new FormCardWidthLimiter(pieces, kMaxContentWidth));
    // Takes up the spare height when the viewport is taller than the pieces, so they stay at the
    // top instead of being spread out.
    contentLayout->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SkeletonShimmerScope(new SkeletonScroll(content)));
}

} // namespace features::orders

/*
 * Builds a static tree of grey placeholder shapes that stands in for a list while it loads. Helper
 * functions make one row or one card each, both out of lines whose length is a share of the
 * available width. The constructor stacks them, either as divided rows on a single card or as
 * separate cards, and wraps the whole stack in one shimmer scope. The helpers return widgets
 * without a parent, which the layouts they are added to take over.
 */
#include "common/common_namespace.h"
#include "common/dashboard/dashboard_list_skeleton.h"

#include "common/dashboard/dashboard_list_card.h"
#include "common/lists/gradient_skeleton_block.h"
#include "common/lists/skeleton_shimmer_scope.h"
#include "common/widgets/app_list_divider.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace common {

namespace {

// A line of a fraction of the available width, 12 px high, at the left.
class FractionLine : public QWidget {
public:
    // The block is a plain child outside any layout, so resizeEvent alone gives it its width.
    explicit FractionLine(qreal fraction)
        : fraction_(fraction)
        , block_(new GradientSkeletonBlock(std::nullopt, 12, std::nullopt, this))
    {
        setFixedHeight(12);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        // At a width of 200 a fraction of 0.70 gives 140 px. The floor of 1 keeps the block from
        // getting a zero width while the line is very narrow.
        block_->setFixedWidth(qMax(1, qRound(width() * fraction_)));
        block_->move(0, 0);
    }

private:
    qreal fraction_;
    GradientSkeletonBlock *block_;
};

QWidget *skeletonRow()
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(12);
    layout->addWidget(new GradientSkeletonBlock(52, 48, 6), 0, Qt::AlignTop);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(6);
    // Three 12 px lines and two 6 px gaps add up to 48, the height of the block beside them.
    for (qreal f : {0.70, 0.45, 0.55})
        lines->addWidget(new FractionLine(f));
    lines->addStretch(1);
    layout->addLayout(lines, 1);
    return row;
}

QWidget *skeletonCard()
{
    auto *inner = new QWidget;
    auto *lines = new QVBoxLayout(inner);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(0);
    const qreal fractions[] = {0.55, 0.35, 0.75, 0.25};
    // One gap fewer than there are lines, hence the check on i below. The content is 4 x 12 + 30 =
    // 78 px high, or 110 with the card's insets.
    const int gaps[] = {10, 12, 8};
    for (int i = 0; i < 4; ++i) {
        lines->addWidget(new FractionLine(fractions[i]));
        if (i < 3)
            lines->addSpacing(gaps[i]);
    }
    return new DashboardListCard(inner, {}, QMargins(16, 16, 16, 16));
}

} // namespace

DashboardListSkeleton::DashboardListSkeleton(int count, bool grouped, QWidget *parent)
    : QWidget(parent)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (grouped) {
        auto *rows = new QWidget;
        auto *rowLayout = new QVBoxLayout(rows);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(0);
        for (int i = 0; i < count; ++i) {
            // Dividers go between rows only: four rows get three. A count of zero leaves an empty
            // card.
            if (i > 0)
                rowLayout->addWidget(new AppListDivider);
            rowLayout->addWidget(skeletonRow());
        }
        column->addWidget(new DashboardListCard(rows, {}, QMargins(), std::nullopt, true));
    } else {
        column->setSpacing(8);
        for (int i = 0; i < count; ++i)
            column->addWidget(skeletonCard());
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SkeletonShimmerScope(content));
}

} // namespace common

/*
 * Puts the adjustment cards and the summary side by side in one scroll area, so both columns
 * scroll together. A single flag, set by the public constructor or by the landscape subclass,
 * picks the proportions, the width limit and whether sharing is allowed. The outer margins come
 * from the view insets and are worked out again when the widget's properties or parent change.
 */
#include "features/features_namespace.h"
#include "features/offers/pages/price_adjustment/widgets/price_adjustment_wide_layout.h"

#include "features/offers/pages/price_adjustment/constants/price_adjustment_constants.h"
#include "features/offers/pages/price_adjustment/widgets/price_adjustment_adjustment_panel.h"
#include "features/offers/pages/price_adjustment/widgets/price_adjustment_summary_panel.h"
#include "ui/glass/app_view_insets.h"
#include "ui/shell/app_scroll_notifier.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace features::offers {

namespace {
constexpr int kSideInset = 12;
constexpr int kLandscapeCards = 55;
constexpr int kLandscapeSummary = 45;
} // namespace

PriceAdjustmentWideLayout::PriceAdjustmentWideLayout(PriceAdjustmentState *state, std::function<void()> onConfirm,
                                                     QWidget *parent)
    : PriceAdjustmentWideLayout(state, std::move(onConfirm), false, parent)
{
}

// phoneLandscape is also passed on as the summary's allowPriceShare, so changing what the flag
// means here affects the footer too.
PriceAdjustmentWideLayout::PriceAdjustmentWideLayout(PriceAdjustmentState *state, std::function<void()> onConfirm,
                                                     bool phoneLandscape, QWidget *parent)
    : QWidget(parent)
    , scroll_(new QScrollArea)
    , adjustment_(new PriceAdjustmentAdjustmentPanel(state))
    , summary_(new PriceAdjustmentSummaryPanel(state, phoneLandscape, std::move(onConfirm)))
{
    setObjectName(phoneLandscape ? QStringLiteral("priceAdjustmentMobileLandscapeLayout")
                                 : QStringLiteral("priceAdjustmentWideLayout"));
    auto *row = new QWidget;
    auto *columns = new QHBoxLayout(row);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(PriceAdjustmentConstants::kGap * 2);
    columns->setAlignment(Qt::AlignTop);
    // Ignored drops the panel's width hint, so the layout's stretch and not the content decides
    // how wide the column gets.
    adjustment_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    if (phoneLandscape) {
        summary_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // With both width hints ignored the factors split the width directly: 800 px without the
        // gap become 440 and 360. AlignTop keeps the shorter column at its own height.
        columns->addWidget(adjustment_, kLandscapeCards, Qt::AlignTop);
        columns->addWidget(summary_, kLandscapeSummary, Qt::AlignTop);
    } else {
        row->setMaximumWidth(PriceAdjustmentConstants::kWideMaxWidth);
        summary_->setFixedWidth(PriceAdjustmentConstants::kSummaryPanelWidth);
        // The summary has a fixed width and no stretch, so the cards get all the rest; the 3 has
        // no rival to share with.
        columns->addWidget(adjustment_, 3, Qt::AlignTop);
        columns->addWidget(summary_, 0, Qt::AlignTop);
    }

    auto *content = new QWidget;
    contentLayout_ = new QVBoxLayout(content);
    // Centred at the top; the row takes the width up to its limit and the sides the rest.
    auto *centred = new QHBoxLayout;
    centred->setContentsMargins(0, 0, 0, 0);
    centred->addStretch(1);
    // The large factor gives the row nearly all the width, 1000 of 1002 parts, until its maximum
    // is reached. Beyond that the two side stretches share the surplus: with a limit of 1200, a
    // width of 1400 leaves 100 on each side. In phone landscape there is no limit and the sides
    // stay below a pixel or so.
    centred->addWidget(row, 1000);
    centred->addStretch(1);
    contentLayout_->addLayout(centred);
    contentLayout_->addStretch(1);

    scroll_->setObjectName(QStringLiteral("priceAdjustmentScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidget(content);
    scroll_->setAutoFillBackground(false);
    scroll_->viewport()->setAutoFillBackground(false);
    // setWidget() switches this fill on, so it is turned off after that call.
    content->setAutoFillBackground(false);
    AppScrollNotifier::attach(scroll_);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll_);
    // Needs contentLayout_, so it comes after the content is built.
    applyInsets();
}

bool PriceAdjustmentWideLayout::event(QEvent *event)
{
    // The insets are copied into fixed margins and would go stale without this. The property's
    // name is not checked, so any dynamic property set on this widget triggers a new calculation.
    if (event->type() == QEvent::DynamicPropertyChange || event->type() == QEvent::ParentChange)
        applyInsets();
    return QWidget::event(event);
}

// Both columns start below the glass header and end above whatever covers the bottom.
void PriceAdjustmentWideLayout::applyInsets()
{
    const QMargins insets = AppViewInsets::of(this);
    // The insets are added to the normal gaps: a top inset of 80 gives 80 + kGap, a bottom inset
    // of 30 gives 30 + 2 * kGap.
    contentLayout_->setContentsMargins(kSideInset, insets.top() + PriceAdjustmentConstants::kGap, kSideInset,
                                       insets.bottom() + PriceAdjustmentConstants::kGap * 2);
}

PriceAdjustmentMobileLandscapeLayout::PriceAdjustmentMobileLandscapeLayout(PriceAdjustmentState *state,
                                                                           std::function<void()> onConfirm,
                                                                           QWidget *parent)
    : PriceAdjustmentWideLayout(state, std::move(onConfirm), true, parent)
{
}

} // namespace features::offers

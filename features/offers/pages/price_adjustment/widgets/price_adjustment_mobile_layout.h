#pragma once

#include "features/features_namespace.h"

#include <QWidget>

#include <functional>

class QScrollArea;
class QVariantAnimation;

namespace features::offers {

class PriceAdjustmentAdjustmentPanel;
class PriceAdjustmentBelowCostBanner;
class PriceAdjustmentFooterActions;
class PriceAdjustmentState;
class PriceCard;
class PriceStickySummaryBar;

// Narrow windows: a pinned frosted header with the title and the price card over the cards.
// Scrolling collapses the header: the price card fades out and a compact price bar fades in,
// so the price stays in sight while the cards are edited. Under the cards come the below-cost
// banner and the footer with the confirm button (and the share button for managers).
class PriceAdjustmentMobileLayout : public QWidget {
    Q_OBJECT

public:
    PriceAdjustmentMobileLayout(PriceAdjustmentState *state, std::function<void()> onConfirm,
                                std::function<void()> onBack, QWidget *parent = nullptr);
    ~PriceAdjustmentMobileLayout() override;

    // The header's derived extents for a scroll offset.
    struct HeaderGeometry {
        qreal topPadding = 0;
        qreal titleHeight = 56;
        qreal priceCardHeight = 176;
        qreal collapsedBarHeight = 76;
        qreal chromeReveal = 1;

        qreal titleBandHeight() const;
        qreal topInset() const;
        qreal expandedContent() const;
        qreal collapsedContent() const;
        qreal minExtent() const { return topInset() + collapsedContent(); }
        qreal maxExtent() const { return topInset() + expandedContent(); }
        // clamp(s / range, 0, 1), the range at least 1 px.
        qreal progress(qreal shrinkOffset) const;
        static qreal cardFade(qreal progress);
        static qreal barFade(qreal progress);
    };

    QScrollArea *scrollView() const { return scroll_; }
    PriceAdjustmentAdjustmentPanel *adjustmentPanel() const { return adjustment_; }
    PriceCard *priceCard() const { return priceCard_; }
    PriceStickySummaryBar *summaryBar() const { return bar_; }
    PriceAdjustmentBelowCostBanner *banner() const { return banner_; }
    PriceAdjustmentFooterActions *footer() const { return footer_; }
    QWidget *header() const;
    const HeaderGeometry &geometry() const { return geometry_; }
    qreal cardOpacity() const;
    qreal barOpacity() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    class Header;

    void measure();
    void placeHeader();
    void updateChromeTarget(bool animate);
    void onChromeScroll(QEvent *event);
    bool isPhone() const;

    PriceAdjustmentState *state_;
    QScrollArea *scroll_;
    QWidget *topSpacer_;
    PriceAdjustmentAdjustmentPanel *adjustment_;
    PriceAdjustmentBelowCostBanner *banner_;
    PriceAdjustmentFooterActions *footer_;
    Header *header_;
    PriceCard *priceCard_;
    PriceStickySummaryBar *bar_;
    QVariantAnimation *reveal_;
    HeaderGeometry geometry_;
};

} // namespace features::offers

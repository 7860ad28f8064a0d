#pragma once

#include "features/features_namespace.h"

#include <QWidget>

#include <functional>

class QScrollArea;
class QVBoxLayout;

namespace features::offers {

class PriceAdjustmentAdjustmentPanel;
class PriceAdjustmentState;
class PriceAdjustmentSummaryPanel;

// The adjustment cards beside the summary panel, in one scroll view under the page's glass
// header. Wide windows: the cards take the room left of a 360 px summary column, at most
// 1200 px in all, centred, and no share button. A phone held sideways: 55 to 45, no width limit,
// the share button allowed.
class PriceAdjustmentWideLayout : public QWidget {
    Q_OBJECT

public:
    PriceAdjustmentWideLayout(PriceAdjustmentState *state, std::function<void()> onConfirm,
                              QWidget *parent = nullptr);

    PriceAdjustmentAdjustmentPanel *adjustmentPanel() const { return adjustment_; }
    PriceAdjustmentSummaryPanel *summaryPanel() const { return summary_; }
    QScrollArea *scrollView() const { return scroll_; }

protected:
    PriceAdjustmentWideLayout(PriceAdjustmentState *state, std::function<void()> onConfirm, bool phoneLandscape,
                              QWidget *parent);

    bool event(QEvent *event) override;

private:
    void applyInsets();

    QScrollArea *scroll_;
    QVBoxLayout *contentLayout_;
    PriceAdjustmentAdjustmentPanel *adjustment_;
    PriceAdjustmentSummaryPanel *summary_;
};

// The phone-landscape arrangement of the same two panels.
class PriceAdjustmentMobileLandscapeLayout : public PriceAdjustmentWideLayout {
    Q_OBJECT

public:
    PriceAdjustmentMobileLandscapeLayout(PriceAdjustmentState *state, std::function<void()> onConfirm,
                                         QWidget *parent = nullptr);
};

} // namespace features::offers

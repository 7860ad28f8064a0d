#pragma once

#include "features/features_namespace.h"
#include "features/orders/domain/rules/order_work_order_display.h"

#include <QWidget>

#include <optional>

namespace features::orders {

// An order's work-order number on a solid block (with its revision line once revised), at the
// start of order cards and on the assembly plan's tiles. Colours follow the theme.
class OrderListWorkOrderBadge : public QWidget {
    Q_OBJECT

public:
    struct Options {
        OrderWorkOrderBadge value;
        qreal numberFontSize = 16;
        qreal revisionFontSize = 10;
        std::optional<QMargins> padding;
        // Number and revision line side by side instead of stacked.
        bool isInline = false;
        std::optional<qreal> cornerRadius;
    };

    explicit OrderListWorkOrderBadge(Options options, QWidget *parent = nullptr);

    const Options &options() const { return options_; }
    // Where the content is drawn relative to its centred place.
    QPointF contentOffset() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QMargins padding() const;

    Options options_;
};

} // namespace features::orders

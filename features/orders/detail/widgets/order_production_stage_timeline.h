#pragma once

#include "features/features_namespace.h"
#include "features/orders/domain/order.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

namespace features::orders {

// The order's production stages in their order: done, the one in work, those to come. The last
// done row may carry the revert control, and under the rows sits the button that completes the
// next stage, named after it.
class OrderProductionStageTimeline : public QWidget {
    Q_OBJECT

public:
    enum class StageState { completed, current, pending };

    struct Options {
        Order order;
        // Per completed row, its metadata line ("" for none).
        QStringList metadata;
        bool canRevert = false;
        std::optional<QString> nextStageLabel;
        bool busy = false;
        std::function<void()> onRevert;
        std::function<void()> onComplete;
    };

    explicit OrderProductionStageTimeline(Options options, QWidget *parent = nullptr);

    static StageState stateAt(qsizetype index, const Order &order);
    // The hint that a revision's production starts again from the first stage.
    static bool showsResetHint(const Order &order);

    // Rows in order, for the screen's tests.
    const QList<QWidget *> &rows() const { return rows_; }
    const QList<StageState> &states() const { return states_; }
    // Null when not offered.
    QWidget *revertButton() const { return revert_; }
    QWidget *completeButton() const { return complete_; }

private:
    QList<QWidget *> rows_;
    QList<StageState> states_;
    QWidget *revert_ = nullptr;
    QWidget *complete_ = nullptr;
};

} // namespace features::orders

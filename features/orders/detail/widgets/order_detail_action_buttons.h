#pragma once

#include "features/features_namespace.h"
#include "features/orders/domain/order.h"
#include "features/orders/domain/order_revision.h"
#include "features/orders/detail/pages/order_detail_action_id.h"
#include "features/orders/detail/pages/order_detail_action_layout.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

namespace features::orders {

// The order detail screen's action controls: the shortcut rows, one button per primary action,
// and the button that opens the more-actions sheet. The page hands it a new state on every
// change; it keeps nothing of its own.
class OrderDetailActionButtons : public QWidget {
    Q_OBJECT

public:
    struct State {
        Order order;
        OrderDetailActionLayout layout;
        std::optional<OrderRevision> pendingRevision;
        bool isApproving = false;
        bool isDeleting = false;
        bool isOpeningWorkOrder = false;
        bool isOpeningAccounting = false;
        bool isStartingRevision = false;
    };

    OrderDetailActionButtons(State state, QHash<OrderDetailActionId, std::function<void()>> actions,
                             QWidget *parent = nullptr);

    const State &state() const { return state_; }
    // Opens the more-actions sheet, as its button does.
    void openMoreActions();

private:
    QWidget *shortcut(OrderDetailActionId action);
    QWidget *primary(OrderDetailActionId action);
    std::function<void()> action(OrderDetailActionId id) const;

    State state_;
    QHash<OrderDetailActionId, std::function<void()>> actions_;
};

// The sheet of further actions: one button per action in the given order and "cancel". A chosen
// action runs after the sheet has closed.
QCoro::Task<void> showOrderDetailMoreActionsSheet(QList<OrderDetailActionId> sheetActions, QWidget *context,
                                                  bool isDeleting,
                                                  QHash<OrderDetailActionId, std::function<void()>> actions);

} // namespace features::orders

#pragma once

#include "features/features_namespace.h"
#include "features/orders/domain/order.h"

#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace common { class AppVyrelTintedBadge; }

namespace features::orders {

class OrderListVolumeBadge;
class OrderListWorkOrderBadge;

// One row of the orders list: the leading column (work-order number, volume, material, official
// project), then the pending-revision badge, the customer, the date and offer number, the
// creator, the unassigned work-order line and the footer badges (revised, status, priority,
// assembly). Pressable (also with Enter) only when it has a tap action.
class OrderVyrelListCard : public QWidget {
    Q_OBJECT

public:
    struct Options {
        Order order;
        QString languageCode;
        std::function<void()> onTap;
        bool hasPendingRevision = false;
        QSet<QString> revisedOrderIds;
        bool showCreator = false;
        std::optional<QString> creatorName;
        // The creator's line keeps its place, blank, until the firm's users are known: "-" is
        // for a creator that is really unknown.
        bool creatorPending = false;
    };

    explicit OrderVyrelListCard(Options options, QWidget *parent = nullptr);

    bool isTappable() const { return static_cast<bool>(options_.onTap); }
    const Order &order() const { return options_.order; }
    OrderListWorkOrderBadge *workOrderBadge() const { return workOrder_; }
    OrderListVolumeBadge *volumeBadge() const { return volume_; }
    AppVyrelTintedBadge *materialBadge() const { return material_; }
    AppVyrelTintedBadge *officialBadge() const { return official_; }
    AppVyrelTintedBadge *pendingRevisionBadge() const { return pendingRevision_; }
    AppVyrelTintedBadge *revisedBadge() const { return revised_; }
    AppVyrelTintedBadge *statusBadge() const { return status_; }
    AppVyrelTintedBadge *priorityBadge() const { return priority_; }
    AppVyrelTintedBadge *assemblyBadge() const { return assembly_; }
    QLabel *customerLabel() const { return customer_; }
    QLabel *metadataLabel() const { return metadata_; }
    QLabel *creatorLabel() const { return creator_; }
    QLabel *workOrderLine() const { return workOrderLine_; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QWidget *buildLeading();
    QWidget *buildFooter();

    Options options_;
    OrderListWorkOrderBadge *workOrder_ = nullptr;
    OrderListVolumeBadge *volume_ = nullptr;
    AppVyrelTintedBadge *material_ = nullptr;
    AppVyrelTintedBadge *official_ = nullptr;
    AppVyrelTintedBadge *pendingRevision_ = nullptr;
    AppVyrelTintedBadge *revised_ = nullptr;
    AppVyrelTintedBadge *status_ = nullptr;
    AppVyrelTintedBadge *priority_ = nullptr;
    AppVyrelTintedBadge *assembly_ = nullptr;
    QLabel *customer_ = nullptr;
    QLabel *metadata_ = nullptr;
    QLabel *creator_ = nullptr;
    QLabel *workOrderLine_ = nullptr;
    bool pressed_ = false;
    bool hovered_ = false;
};

} // namespace features::orders

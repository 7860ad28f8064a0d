#pragma once

#include "features/features_namespace.h"
#include "features/offers/models/discount_request_list_badge_status.h"
#include "features/offers/domain/offer.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace features::offers {

class OfferVyrelListCardFooter;
class OfferVyrelTintedBadge;
class OfferVyrelVolumeLeading;

// One row of the offers list: the volume column, then the pending-request badge, the customer,
// the date and number, the orders badge with the prepared-by name, and the footer. Pressable
// (also with Enter) only when it has a tap action.
class OfferVyrelListCard : public QWidget {
    Q_OBJECT

public:
    struct Options {
        Offer offer;
        QString languageCode;
        std::function<void()> onTap;
        bool showPreparedBy = false;
        QString preparedByName;
        bool hasActiveOrder = false;
        std::optional<DiscountRequestListBadgeStatus> discountBadge;
        // The offer just created: drawn on the selected-item fill.
        bool isHighlighted = false;
    };

    explicit OfferVyrelListCard(Options options, QWidget *parent = nullptr);

    bool isTappable() const { return static_cast<bool>(options_.onTap); }
    bool isHighlighted() const { return options_.isHighlighted; }
    const Offer &offer() const { return options_.offer; }
    OfferVyrelTintedBadge *pendingBadge() const { return pending_; }
    OfferVyrelTintedBadge *ordersBadge() const { return orders_; }
    QLabel *customerLabel() const { return customer_; }
    QLabel *metadataLabel() const { return metadata_; }
    QLabel *preparedByLabel() const { return preparedBy_; }
    OfferVyrelVolumeLeading *leading() const { return leading_; }
    OfferVyrelListCardFooter *footer() const { return footer_; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    Options options_;
    OfferVyrelVolumeLeading *leading_;
    OfferVyrelTintedBadge *pending_ = nullptr;
    OfferVyrelTintedBadge *orders_ = nullptr;
    QLabel *customer_;
    QLabel *metadata_;
    QLabel *preparedBy_ = nullptr;
    OfferVyrelListCardFooter *footer_;
    bool pressed_ = false;
    bool hovered_ = false;
};

} // namespace features::offers

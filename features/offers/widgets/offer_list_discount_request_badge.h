#pragma once

#include "features/features_namespace.h"
#include "features/offers/models/discount_request_list_badge_status.h"
#include "ui/theme/app_list_badge_colors.h"

#include <QWidget>

namespace features::offers {

// The chip of a discount request's state: its label on a tinted box, at most two lines,
// centred. Label and colours are looked up when it paints, so a language or theme change needs
// no rebuilt chip.
class OfferListDiscountRequestBadge : public QWidget {
    Q_OBJECT

public:
    explicit OfferListDiscountRequestBadge(DiscountRequestListBadgeStatus status, QWidget *parent = nullptr);

    static QString labelKey(DiscountRequestListBadgeStatus status);

    DiscountRequestListBadgeStatus status() const { return status_; }
    QString label() const;
    AppTintedBadgeColors currentColors() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DiscountRequestListBadgeStatus status_;
};

} // namespace features::offers

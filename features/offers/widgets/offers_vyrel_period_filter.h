#pragma once

#include "features/features_namespace.h"
#include "features/offers/models/offer_list_period_filter.h"

#include <QAbstractButton>

#include <functional>

namespace features::offers {

// The toolbar button of the offers tab that shows the current period and opens the period sheet.
class OffersVyrelPeriodFilter : public QAbstractButton {
    Q_OBJECT

public:
    using OnChanged = std::function<void(OfferListPeriodFilter)>;

    OffersVyrelPeriodFilter(OfferListPeriodFilter current, OnChanged onChanged, QWidget *parent = nullptr);

    void setFilter(OfferListPeriodFilter filter);
    OfferListPeriodFilter filter() const { return current_; }
    // The translated name of the current period.
    QString label() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void openSheet();

    OfferListPeriodFilter current_;
    OnChanged onChanged_;
    bool hovered_ = false;
};

} // namespace features::offers

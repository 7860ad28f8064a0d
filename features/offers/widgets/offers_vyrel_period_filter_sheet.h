#pragma once

#include "features/features_namespace.h"
#include "features/offers/models/offer_list_period_filter.h"

#include <QFuture>
#include <QWidget>

#include <functional>

namespace features::offers {

// The period sheet's content: the title, the six periods (the current one marked) and "done".
// Choosing a period reports it only when it differs from the current one; either way the sheet
// closes.
class OffersVyrelPeriodFilterSheet : public QWidget {
    Q_OBJECT

public:
    OffersVyrelPeriodFilterSheet(OfferListPeriodFilter current,
                                 std::function<void(OfferListPeriodFilter)> onChanged,
                                 QWidget *parent = nullptr);

private:
    void choose(OfferListPeriodFilter filter);

    OfferListPeriodFilter current_;
    std::function<void(OfferListPeriodFilter)> onChanged_;
};

// Opens the period sheet over `context`; completes when it closes.
QFuture<void> showOffersVyrelPeriodFilterSheet(QWidget *context, OfferListPeriodFilter current,
                                               std::function<void(OfferListPeriodFilter)> onChanged);

} // namespace features::offers

#pragma once

#include "features/features_namespace.h"
#include "features/offers/domain/offer.h"
#include "features/orders/domain/order_revision.h"
#include "features/orders/detail/order_detail_display.h"

#include <QList>
#include <QString>

#include <optional>

namespace features::orders {

// The outer size of a tank in metres from its module counts, as the revision screens compare it.
class OrderTankDimensionsRevisionDisplay {
public:
    // "3.78 × 2.16 × 2.70 m" in the language's notation; "-" when any side is not above 0.
    static QString formatRevisionDetailOuterDimensions(qint64 aFull, qint64 aHalf, qint64 bFull, qint64 bHalf,
                                                       qint64 hFull, qint64 hHalf, const QString &languageCode);
    static QString formatRevisionDetailOuterDimensionsFromRevision(const OrderRevisionRequestedConfiguration &configuration,
                                                                   const QString &languageCode);
    static QString formatRevisionDetailOuterDimensionsFromOffer(const offers::Offer &offer, const QString &languageCode);
};

class OrderRevisionConfigurationDisplay {
public:
    static QString projectStatusLabel(bool isOfficial);
    static QString materialLabelFromConfiguration(const OrderRevisionRequestedConfiguration &configuration);
};

// The three row lists of the comparison; all empty until the baseline offer is known.
struct OrderRevisionComparisonRows {
    QList<OrderDetailInfoRow> operationalCostRows;
    QList<OrderDetailInfoRow> originalOrderRows;
    QList<OrderDetailInfoRow> revisedOrderRows;

    bool operator==(const OrderRevisionComparisonRows &) const = default;
};

// The labelled rows of a revision: its status, the tank as it was against the tank asked for,
// the prices of both offers and the operational cost. Prices appear only for who may see them.
class OrderRevisionDetailDisplay {
public:
    static OrderRevisionComparisonRows comparisonRows(const std::optional<offers::Offer> &baselineOffer,
                                                      bool canViewPricing, const QString &languageCode,
                                                      const OrderRevision &revision,
                                                      const std::optional<offers::Offer> &revisionOffer);
    static QList<OrderDetailInfoRow> statusRows(const OrderRevision &revision);
    static QList<OrderDetailInfoRow> operationalCostRows(const QString &bearerLabel, bool canViewPricing,
                                                         const QString &currency, const QString &languageCode,
                                                         const OrderRevision &revision);
    static QList<OrderDetailInfoRow> originalOrderRows(const offers::Offer &baselineOffer, bool canViewPricing,
                                                       const QString &languageCode,
                                                       const std::optional<offers::Offer> &revisionOffer);
    static QList<OrderDetailInfoRow> revisedOrderRows(bool canViewPricing, const QString &languageCode,
                                                      const OrderRevision &revision,
                                                      const std::optional<offers::Offer> &revisionOffer);
    // The tank asked for; volume, material and project status come from the revision offer once
    // there is one.
    static QList<OrderDetailInfoRow> requestedConfigurationRows(const OrderRevisionRequestedConfiguration &configuration,
                                                                const QString &languageCode,
                                                                std::optional<double> volume = std::nullopt,
                                                                const std::optional<offers::Offer> &revisionOffer = std::nullopt);

    static QString formatVolume(const QString &languageCode, double value);
    // What the customer pays for the offer, the operational cost included when he bears it.
    static QString formatBillablePrice(const QString &languageCode, const offers::Offer &offer);
    static QString bearerLabel(OrderRevisionOperationalCostBearer bearer);
};

} // namespace features::orders

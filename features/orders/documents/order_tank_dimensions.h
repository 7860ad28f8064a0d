#pragma once

#include "features/calculator/domain/tank_parameters_model.h"
#include "features/features_namespace.h"
#include "features/orders/domain/order.h"
#include "features/orders/domain/order_revision_requested_configuration.h"

#include <QString>

#include <optional>

namespace features::offers {
struct Offer;
}

namespace features::orders {

// An order's tank size from its module counts and the module sizes the settings hold at the
// moment of the call; an order of an offer older than module counts has its size in metres only.
class OrderTankDimensions {
public:
    static calculator::TankParametersModel toTankParameters(const Order &order);
    // A half module adds a half panel's width on every axis, the height included.
    static double lengthCmFromModules(qint64 fullCount, qint64 halfCount);
    static double heightCmFromModules(qint64 fullCount, qint64 halfCount);
    static double lengthCm(const Order &order);
    static double widthCm(const Order &order);
    static double heightCm(const Order &order);
    // Without a module configuration, the legacy metres, or 0 when there are none.
    static double lengthM(const Order &order);
    static double widthM(const Order &order);
    static double heightM(const Order &order);
};

// The size texts of an order in a language.
class OrderTankDimensionsDisplay {
public:
    // "3,5 × 2 × 2,5": each axis the whole modules plus 0.5 when it has a half module.
    static QString formatModuleConfigurationAxes(qint64 aFull, qint64 aHalf, qint64 bFull, qint64 bHalf, qint64 hFull,
                                                 qint64 hHalf, const QString &languageCode);
    static QString formatModuleConfiguration(const Order &order, const QString &languageCode);
    static QString formatModuleConfigurationFromRevision(const OrderRevisionRequestedConfiguration &configuration,
                                                         const QString &languageCode);
    static QString formatModuleConfigurationFromOffer(const offers::Offer &offer, const QString &languageCode);
    // "3,78 × 2,16 × 2,70 m"; none when any size is not above 0.
    static std::optional<QString> formatTankSizeM(const Order &order, const QString &languageCode);
    // The size with the module configuration in brackets when the order has one; "-" without a size.
    static QString formatWorkshopDimensionsCell(const Order &order, const QString &languageCode);
};

} // namespace features::orders

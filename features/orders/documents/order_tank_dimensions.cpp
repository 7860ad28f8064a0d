/*
 * Turns an order's module counts, or its legacy metre sizes, into centimetres, metres and display
 * text. OrderTankDimensions does the arithmetic: its centimetre methods feed the metre methods,
 * which choose between modules and legacy sizes. OrderTankDimensionsDisplay builds the size text
 * on those metres and the module text on the offers' axis format. Nothing is cached here, so a
 * module size changed in the settings shows in the next call.
 */
#include "features/orders/documents/order_tank_dimensions.h"
#include "features/features_namespace.h"

#include "core/stores/app_settings.h"
#include "core/utils/locale_number_helper.h"
#include "features/offers/domain/offer.h"

namespace features::orders {

calculator::TankParametersModel OrderTankDimensions::toTankParameters(const Order &order)
{
    // The int casts narrow the order's counts, so they must fit an int. hasModuleConfiguration is
    // not consulted; the caller has to know whether the counts mean anything.
    calculator::TankParametersModel tank;
    tank.aFull = int(order.aFull);
    tank.aHalf = int(order.aHalf);
    tank.bFull = int(order.bFull);
    tank.bHalf = int(order.bHalf);
    tank.hFull = int(order.hFull);
    tank.hHalf = int(order.hHalf);
    tank.isOfficial = order.isOfficial;
    tank.isStainless = order.isStainless;
    return tank;
}

double OrderTankDimensions::lengthCmFromModules(qint64 fullCount, qint64 halfCount)
{
    const auto &settings = core::AppSettings::instance();
    // Dividing by 10 turns the settings' millimetres into centimetres. With a full width of 1080
    // and a half width of 540, 3 full and 1 half modules give 324 + 54 = 378 cm.
    return double(fullCount) * settings.fullModuleWidth() / 10.0 + double(halfCount) * settings.halfModuleWidth() / 10.0;
}

double OrderTankDimensions::heightCmFromModules(qint64 fullCount, qint64 halfCount)
{
    const auto &settings = core::AppSettings::instance();
    // A full module counts with its length here, not its width as on the other two axes, so this
    // sum cannot be replaced by lengthCmFromModules.
    return double(fullCount) * settings.fullModuleLength() / 10.0 + double(halfCount) * settings.halfModuleWidth() / 10.0;
}

double OrderTankDimensions::lengthCm(const Order &order)
{
    return lengthCmFromModules(order.aFull, order.aHalf);
}

double OrderTankDimensions::widthCm(const Order &order)
{
    return lengthCmFromModules(order.bFull, order.bHalf);
}

double OrderTankDimensions::heightCm(const Order &order)
{
    return heightCmFromModules(order.hFull, order.hHalf);
}

double OrderTankDimensions::lengthM(const Order &order)
{
    // The flag decides, not the values: an order with modules does not fall back to its legacy
    // length, even when its counts give 0. 378 cm becomes 3.78 m.
    return order.hasModuleConfiguration ? lengthCm(order) / 100.0 : order.legacyLengthM.value_or(0.0);
}

double OrderTankDimensions::widthM(const Order &order)
{
    return order.hasModuleConfiguration ? widthCm(order) / 100.0 : order.legacyWidthM.value_or(0.0);
}

double OrderTankDimensions::heightM(const Order &order)
{
    return order.hasModuleConfiguration ? heightCm(order) / 100.0 : order.legacyHeightM.value_or(0.0);
}

QString OrderTankDimensionsDisplay::formatModuleConfigurationAxes(qint64 aFull, qint64 aHalf, qint64 bFull,
                                                                  qint64 bHalf, qint64 hFull, qint64 hHalf,
                                                                  const QString &languageCode)
{
    const QString separator = QStringLiteral(" × ");
    return offers::Offer::formatAxisModules(aFull, aHalf, languageCode) + separator
        + offers::Offer::formatAxisModules(bFull, bHalf, languageCode) + separator
        + offers::Offer::formatAxisModules(hFull, hHalf, languageCode);
}

QString OrderTankDimensionsDisplay::formatModuleConfiguration(const Order &order, const QString &languageCode)
{
    return formatModuleConfigurationAxes(order.aFull, order.aHalf, order.bFull, order.bHalf, order.hFull, order.hHalf,
                                         languageCode);
}

QString OrderTankDimensionsDisplay::formatModuleConfigurationFromRevision(
    const OrderRevisionRequestedConfiguration &c, const QString &languageCode)
{
    return formatModuleConfigurationAxes(c.aFull, c.aHalf, c.bFull, c.bHalf, c.hFull, c.hHalf, languageCode);
}

QString OrderTankDimensionsDisplay::formatModuleConfigurationFromOffer(const offers::Offer &offer,
                                                                       const QString &languageCode)
{
    return offer.formatModuleConfiguration(languageCode);
}

std::optional<QString> OrderTankDimensionsDisplay::formatTankSizeM(const Order &order, const QString &languageCode)
{
    const double sizes[] = {OrderTankDimensions::lengthM(order), OrderTankDimensions::widthM(order),
                            OrderTankDimensions::heightM(order)};
    QStringList texts;
    for (double size : sizes) {
        // Written as a negation so that NaN fails too. One bad axis drops the whole text, so the
        // caller gets three sizes or none.
        if (!(size > 0))
            return std::nullopt;
        texts << core::LocaleNumberHelper::format(languageCode, size, 2);
    }
    return texts.join(QStringLiteral(" × ")) + QStringLiteral(" m");
}

QString OrderTankDimensionsDisplay::formatWorkshopDimensionsCell(const Order &order, const QString &languageCode)
{
    const std::optional<QString> size = formatTankSizeM(order, languageCode);
    if (!size)
        return QStringLiteral("-");
    // A legacy order has no module counts to put in brackets, so its size stands alone.
    if (!order.hasModuleConfiguration)
        return *size;
    return *size + QStringLiteral(" (") + formatModuleConfiguration(order, languageCode) + QLatin1Char(')');
}

} // namespace features::orders

/*
 * Takes the tank fields of an order as a configuration of their own and carries them to and from
 * JSON. Writing and reading share one set of key constants, so a key cannot drift between the two
 * directions. Reading is stricter for some fields than for others: those without a sensible
 * default must be present, while the half-module counts and the flags fall back when their key is
 * missing.
 */
#include "features/orders/domain/order_revision_requested_configuration.h"
#include "features/features_namespace.h"

#include "features/orders/domain/order.h"
#include "features/orders/domain/order_json_reader.h"

namespace features::orders {

namespace {

const QString kAFull = QStringLiteral("aFull");
const QString kAHalf = QStringLiteral("aHalf");
const QString kBFull = QStringLiteral("bFull");
const QString kBHalf = QStringLiteral("bHalf");
const QString kHFull = QStringLiteral("hFull");
const QString kHHalf = QStringLiteral("hHalf");
const QString kIsStainless = QStringLiteral("isStainless");
const QString kIsOfficial = QStringLiteral("isOfficial");
const QString kVolume = QStringLiteral("volume");
const QString kMaterial = QStringLiteral("material");
const QString kHasModuleConfiguration = QStringLiteral("hasModuleConfiguration");

} // namespace

OrderRevisionRequestedConfiguration OrderRevisionRequestedConfiguration::fromOrder(const Order &order)
{
    // The values are matched to the fields by position, so this list must follow the declaration
    // order in the struct. Neighbours such as aFull and aHalf have the same type, and swapping
    // them would still compile.
    return OrderRevisionRequestedConfiguration{order.aFull,       order.aHalf,      order.bFull,  order.bHalf,
                                               order.hFull,       order.hHalf,      order.isStainless,
                                               order.isOfficial,  order.volume,     order.material,
                                               order.hasModuleConfiguration};
}

QJsonObject OrderRevisionRequestedConfiguration::toJson() const
{
    // Fields that hold their default are written too, so the fallbacks in fromJson matter only for
    // JSON that lacks a key.
    QJsonObject json;
    json.insert(kAFull, aFull);
    json.insert(kAHalf, aHalf);
    json.insert(kBFull, bFull);
    json.insert(kBHalf, bHalf);
    json.insert(kHFull, hFull);
    json.insert(kHHalf, hHalf);
    json.insert(kIsStainless, isStainless);
    json.insert(kIsOfficial, isOfficial);
    json.insert(kVolume, volume);
    json.insert(kMaterial, material);
    json.insert(kHasModuleConfiguration, hasModuleConfiguration);
    return json;
}

OrderRevisionRequestedConfiguration OrderRevisionRequestedConfiguration::fromJson(const QJsonObject &json)
{
    const OrderJsonReader read(json, QStringLiteral("Requested configuration"));
    OrderRevisionRequestedConfiguration configuration;
    configuration.aFull = read.requiredWhole(kAFull);
    // A side without half modules may leave its key out: aFull 3 with no aHalf reads as 3 and 0.
    configuration.aHalf = read.whole(kAHalf, 0);
    configuration.bFull = read.requiredWhole(kBFull);
    configuration.bHalf = read.whole(kBHalf, 0);
    configuration.hFull = read.requiredWhole(kHFull);
    configuration.hHalf = read.whole(kHHalf, 0);
    configuration.isStainless = read.flag(kIsStainless, false);
    configuration.isOfficial = read.flag(kIsOfficial, false);
    configuration.volume = read.requiredNumber(kVolume);
    configuration.material = read.requiredText(kMaterial);
    // Unlike the other two flags, this one is true when absent, matching the field's own default
    // in the struct.
    configuration.hasModuleConfiguration = read.flag(kHasModuleConfiguration, true);
    return configuration;
}

} // namespace features::orders

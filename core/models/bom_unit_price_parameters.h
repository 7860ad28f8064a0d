#pragma once

#include "core/models/bom_price_parameter.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace core {

// The tenant's 23 unit prices of the bill of materials, always all present: a key that was never
// stored carries its built-in default. Steel prices always hold a price and a currency per
// standard thickness.
class BomUnitPriceParameters {
public:
    // Every price at its built-in default.
    BomUnitPriceParameters();

    // The keys in the order of the fields below.
    static const QStringList &keysInFieldOrder();
    // The keys in the order the set is stored and listed (differs in the first ten).
    static const QStringList &keysInListOrder();

    // Indexed by key (a later item with the same key replaces an earlier one); keys outside the
    // 23 are ignored, missing ones take their defaults.
    static BomUnitPriceParameters fromList(const QList<BomPriceParameter> &parameters);
    // The 23 prices in list order.
    QList<BomPriceParameter> toList() const;

    // The price under one of the 23 keys; std::out_of_range for any other key.
    const BomPriceParameter &parameter(const QString &key) const;

    const BomPriceParameter &steelStainless() const { return parameter(QStringLiteral("steel_stainless")); }
    const BomPriceParameter &steelGalvanized() const { return parameter(QStringLiteral("steel_galvanized")); }
    const BomPriceParameter &ladderBase() const { return parameter(QStringLiteral("ladder_base")); }
    const BomPriceParameter &seal18mm() const { return parameter(QStringLiteral("seal_18mm")); }
    const BomPriceParameter &seal30x30() const { return parameter(QStringLiteral("seal_30x30")); }
    const BomPriceParameter &epdm() const { return parameter(QStringLiteral("epdm")); }
    const BomPriceParameter &boltStainless() const { return parameter(QStringLiteral("bolt_stainless")); }
    const BomPriceParameter &boltGalvanized() const { return parameter(QStringLiteral("bolt_galvanized")); }
    const BomPriceParameter &kaide() const { return parameter(QStringLiteral("kaide")); }
    const BomPriceParameter &plasticCover() const { return parameter(QStringLiteral("plastic_cover")); }
    const BomPriceParameter &glue502() const { return parameter(QStringLiteral("glue_502")); }
    const BomPriceParameter &silicone() const { return parameter(QStringLiteral("silicone")); }
    const BomPriceParameter &fittingsStainless() const { return parameter(QStringLiteral("fittings_stainless")); }
    const BomPriceParameter &fittingsGalvanized() const { return parameter(QStringLiteral("fittings_galvanized")); }
    const BomPriceParameter &levelHose() const { return parameter(QStringLiteral("level_hose")); }
    const BomPriceParameter &sprayPaint() const { return parameter(QStringLiteral("spray_paint")); }
    const BomPriceParameter &weldingWire() const { return parameter(QStringLiteral("welding_wire")); }
    const BomPriceParameter &electricity() const { return parameter(QStringLiteral("electricity")); }
    const BomPriceParameter &labor() const { return parameter(QStringLiteral("labor")); }
    const BomPriceParameter &transport() const { return parameter(QStringLiteral("transport")); }
    const BomPriceParameter &transportBase() const { return parameter(QStringLiteral("transport_base")); }
    const BomPriceParameter &montage() const { return parameter(QStringLiteral("montage")); }
    const BomPriceParameter &montageBonus() const { return parameter(QStringLiteral("montage_bonus")); }

    friend bool operator==(const BomUnitPriceParameters &, const BomUnitPriceParameters &) = default;

private:
    explicit BomUnitPriceParameters(const QHash<QString, BomPriceParameter> &byKey);

    QHash<QString, BomPriceParameter> byKey_;
};

// The built-in default of one of the 23 keys, migrated; std::out_of_range for any other key.
BomPriceParameter defaultBomPriceParameter(const QString &key);

} // namespace core

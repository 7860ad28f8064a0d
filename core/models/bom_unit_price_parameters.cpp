/*
 * Keeps the complete set of unit prices, filling whatever the caller leaves out from a built-in
 * table. The table kDefaults feeds both the shared hash of defaults and the field order of the
 * keys. Every way of building a set ends in that hash or in resolved, so a set holds exactly the
 * table's keys and its steel prices are migrated. The list order is a separate, hand-written
 * sequence that must name the same keys.
 */
#include "core/models/bom_unit_price_parameters.h"

#include <stdexcept>

namespace core {

namespace {

// Plain pointers and numbers let the table be constexpr; the Qt strings are made from it when the
// defaults are first needed.
struct DefaultPrice {
    const char *key;
    const char *name;
    double value;
    PriceCurrency currency;
};

// In field order.
constexpr DefaultPrice kDefaults[] = {
    {"steel_stainless", "Paslanmaz Sac", 3.3, PriceCurrency::usd},
    {"steel_galvanized", "Galvaniz Sac", 1.2, PriceCurrency::usd},
    {"ladder_base", "Tırmanma Merdiveni", 260.0, PriceCurrency::tl},
    {"seal_18mm", "EPDM O-Ring 18 mm", 0.2, PriceCurrency::eur},
    {"seal_30x30", "EPDM Profil 30x30 mm", 0.6, PriceCurrency::eur},
    {"epdm", "EPDM Lama 5x40 mm", 0.5, PriceCurrency::eur},
    {"bolt_stainless", "Paslanmaz Cıvata & Somun", 20.0, PriceCurrency::tl},
    {"bolt_galvanized", "Galvaniz Cıvata & Somun", 10.0, PriceCurrency::tl},
    {"kaide", "Plastik Kaide", 40.0, PriceCurrency::tl},
    {"plastic_cover", "Plastik Müdahale Kapağı", 200.0, PriceCurrency::tl},
    {"glue_502", "Conta Yapıştırıcı", 30.0, PriceCurrency::tl},
    {"silicone", "Silikon", 80.0, PriceCurrency::tl},
    {"fittings_stainless", "Armatürler Paslanmaz", 960.0, PriceCurrency::tl},
    {"fittings_galvanized", "Armatürler Galvaniz", 450.0, PriceCurrency::tl},
    {"level_hose", "Seviye Hortumu", 10.0, PriceCurrency::tl},
    {"spray_paint", "Sprey Boya", 40.0, PriceCurrency::tl},
    {"welding_wire", "Kaynak Teli", 30.0, PriceCurrency::tl},
    {"electricity", "Elektrik", 100.0, PriceCurrency::tl},
    {"labor", "Üretim İşçiliği", 500.0, PriceCurrency::tl},
    {"transport", "Nakliye", 300.0, PriceCurrency::tl},
    {"transport_base", "Nakliye İlave", 500.0, PriceCurrency::tl},
    {"montage", "Montaj İşçiliği", 400.0, PriceCurrency::tl},
    {"montage_bonus", "Montaj Primi", 100.0, PriceCurrency::tl},
};

// Every built-in default, migrated. Built once: every firm's settings start from it, and the
// back end reads a firm's settings with each offer it prices.
const QHash<QString, BomPriceParameter> &defaultsByKey()
{
    // The lambda runs once, on the first call, and initialisation of a local static is
    // thread-safe. Later copies of the hash share its data until one of them is changed.
    static const QHash<QString, BomPriceParameter> byKey = [] {
        QHash<QString, BomPriceParameter> built;
        for (const DefaultPrice &price : kDefaults) {
            const QString key = QString::fromLatin1(price.key);
            // The names hold Turkish letters and must be read as UTF-8; the keys are plain ASCII,
            // for which Latin-1 is enough. Migration gives steel_stainless 3.3 usd in each of the
            // seven standard slots.
            built.insert(key, BomPriceParameter(key, QString::fromUtf8(price.name), price.value, price.currency).withThicknessPricesMigrated());
        }
        return built;
    }();
    return byKey;
}

// Every key from `given` or its default, migrated.
QHash<QString, BomPriceParameter> resolved(const QHash<QString, BomPriceParameter> &given)
{
    // The loop below would give the same content; returning the shared defaults avoids building a
    // second hash.
    if (given.isEmpty())
        return defaultsByKey();
    QHash<QString, BomPriceParameter> byKey;
    byKey.reserve(BomUnitPriceParameters::keysInFieldOrder().size());
    // Walks the known keys rather than the given ones, which is what drops foreign keys and fills
    // in missing ones.
    for (const QString &key : BomUnitPriceParameters::keysInFieldOrder()) {
        const auto it = given.constFind(key);
        // Given prices may have been built without per-thickness entries, so they are migrated
        // here; the defaults already are.
        byKey.insert(key, it != given.constEnd() ? it->withThicknessPricesMigrated() : defaultBomPriceParameter(key));
    }
    return byKey;
}

} // namespace

// Returns a copy, so a caller can change its price without touching the shared defaults.
BomPriceParameter defaultBomPriceParameter(const QString &key)
{
    const auto it = defaultsByKey().constFind(key);
    if (it == defaultsByKey().constEnd())
        throw std::out_of_range("No default unit price for key " + key.toStdString());
    return *it;
}

BomUnitPriceParameters::BomUnitPriceParameters()
    : byKey_(defaultsByKey())
{
}

BomUnitPriceParameters::BomUnitPriceParameters(const QHash<QString, BomPriceParameter> &byKey)
    : byKey_(resolved(byKey))
{
}

// Follows the order of the rows in kDefaults, so moving a row there changes this order as well.
const QStringList &BomUnitPriceParameters::keysInFieldOrder()
{
    static const QStringList keys = [] {
        QStringList list;
        for (const DefaultPrice &price : kDefaults)
            list.append(QString::fromLatin1(price.key));
        return list;
    }();
    return keys;
}

// Must be kept in step with kDefaults by hand. A key missing here would be left out of toList, and
// one found only here would appear there as an empty parameter without a key.
const QStringList &BomUnitPriceParameters::keysInListOrder()
{
    static const QStringList keys{
        QStringLiteral("steel_stainless"), QStringLiteral("steel_galvanized"), QStringLiteral("bolt_stainless"),
        QStringLiteral("bolt_galvanized"), QStringLiteral("epdm"), QStringLiteral("seal_18mm"),
        QStringLiteral("seal_30x30"), QStringLiteral("kaide"), QStringLiteral("plastic_cover"),
        QStringLiteral("ladder_base"), QStringLiteral("glue_502"), QStringLiteral("silicone"),
        QStringLiteral("fittings_stainless"), QStringLiteral("fittings_galvanized"), QStringLiteral("level_hose"),
        QStringLiteral("spray_paint"), QStringLiteral("welding_wire"), QStringLiteral("electricity"),
        QStringLiteral("labor"), QStringLiteral("transport"), QStringLiteral("transport_base"),
        QStringLiteral("montage"), QStringLiteral("montage_bonus"),
    };
    return keys;
}

// Goes through the private constructor, so an empty list yields the defaults.
BomUnitPriceParameters BomUnitPriceParameters::fromList(const QList<BomPriceParameter> &parameters)
{
    QHash<QString, BomPriceParameter> byKey;
    for (const BomPriceParameter &parameter : parameters)
        byKey.insert(parameter.key(), parameter);
    return BomUnitPriceParameters(byKey);
}

// The result can be handed to fromList to rebuild the set, since each item carries its own key.
QList<BomPriceParameter> BomUnitPriceParameters::toList() const
{
    QList<BomPriceParameter> list;
    list.reserve(keysInListOrder().size());
    for (const QString &key : keysInListOrder())
        list.append(byKey_.value(key));
    return list;
}

// The reference points into this object's hash, so it must not be used after the object is
// destroyed or assigned to.
const BomPriceParameter &BomUnitPriceParameters::parameter(const QString &key) const
{
    const auto it = byKey_.constFind(key);
    if (it == byKey_.constEnd())
        throw std::out_of_range("Unknown unit price key " + key.toStdString());
    return *it;
}

} // namespace core

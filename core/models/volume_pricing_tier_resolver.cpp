/*
 * Writes tier lists as compact JSON text and reads them back, converting older forms to
 * lower-bound tiers. parseTiersJson first checks that the items are maps and notes which bound
 * keys occur, then sends the whole list either to migrateUpperBounds or item by item to
 * VolumePricingTier::fromJson. One unreadable item throws, so no partial list is returned.
 * migrateFromLegacy stands apart from parsing and starts from two plain numbers.
 */
#include "core/models/volume_pricing_tier_resolver.h"

#include "core/models/pricing_rule_format_exception.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <algorithm>
#include <optional>

namespace core {

namespace {

// A tier of the older form, which stored each tier's upper bound instead of its lower one; the
// open-ended top tier had none.
struct LegacyUpperBoundTier {
    QString id;
    std::optional<double> maxVolumeM3;
    double marginPercent = 0;
    double maxDiscountPercent = 0;
};

LegacyUpperBoundTier readLegacy(const QJsonObject &json)
{
    const auto number = [&](const char *key) {
        const QJsonValue value = json.value(QLatin1String(key));
        if (!value.isDouble())
            throw PricingRuleFormatException(QStringLiteral("Volume pricing tier: \"%1\" is not a number").arg(QLatin1String(key)));
        return value.toDouble();
    };
    LegacyUpperBoundTier tier;
    const QJsonValue id = json.value(QStringLiteral("id"));
    tier.id = id.isString() && !id.toString().isEmpty() ? id.toString() : VolumePricingTier::generateId();
    // A missing or null "maxVolumeM3" makes the tier open-ended. Other values that are not numbers
    // throw, so a bound stored as text is not mistaken for no bound.
    const QJsonValue max = json.value(QStringLiteral("maxVolumeM3"));
    if (max.isDouble())
        tier.maxVolumeM3 = max.toDouble();
    else if (!max.isUndefined() && !max.isNull())
        throw PricingRuleFormatException(QStringLiteral("Volume pricing tier: \"maxVolumeM3\" is not a number"));
    tier.marginPercent = number("marginPercent");
    tier.maxDiscountPercent = number("maxDiscountPercent");
    return tier;
}

// Each tier's lower bound becomes the upper bound of the tier before it: bounds 10 and 20 plus an
// open-ended tier give minimums 0, 10 and 20. The list must not be empty, because without bounded
// tiers the first open-ended one is taken unchecked.
QList<VolumePricingTier> migrateUpperBounds(const QList<QJsonObject> &items)
{
    QList<LegacyUpperBoundTier> bounded;
    QList<LegacyUpperBoundTier> openEnded;
    for (const QJsonObject &item : items) {
        LegacyUpperBoundTier tier = readLegacy(item);
        (tier.maxVolumeM3 ? bounded : openEnded).append(tier);
    }
    // The minimums below are chained from neighbour to neighbour, so the tiers must be in
    // ascending order of upper bound first. Only tiers with a bound are in this list, which makes
    // the dereferences valid.
    std::stable_sort(bounded.begin(), bounded.end(), [](const LegacyUpperBoundTier &a, const LegacyUpperBoundTier &b) {
        return *a.maxVolumeM3 < *b.maxVolumeM3;
    });

    QList<VolumePricingTier> tiers;
    // Reached when no item has a numeric bound, for example when each one is null. The first tier
    // then covers every volume from 0 and the others are dropped.
    if (bounded.isEmpty()) {
        const LegacyUpperBoundTier &top = openEnded.first();
        tiers.append(VolumePricingTier(top.id, 0, top.marginPercent, top.maxDiscountPercent));
        return tiers;
    }
    for (qsizetype i = 0; i < bounded.size(); ++i) {
        const double min = i == 0 ? 0 : *bounded.at(i - 1).maxVolumeM3;
        const LegacyUpperBoundTier &tier = bounded.at(i);
        tiers.append(VolumePricingTier(tier.id, min, tier.marginPercent, tier.maxDiscountPercent));
    }
    // The first open-ended tier continues above the highest bound; without one, the highest
    // bound simply has nothing above it.
    if (!openEnded.isEmpty()) {
        const LegacyUpperBoundTier &top = openEnded.first();
        tiers.append(VolumePricingTier(top.id, *bounded.last().maxVolumeM3, top.marginPercent, top.maxDiscountPercent));
    }
    return tiers;
}

} // namespace

// An empty list becomes an empty JSON array, which parseTiersJson reads back as an empty list.
QString VolumePricingTierResolver::encodeTiersJson(const QList<VolumePricingTier> &tiers)
{
    QJsonArray array;
    for (const VolumePricingTier &tier : tiers)
        array.append(tier.toJson());
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

QList<VolumePricingTier> VolumePricingTierResolver::parseTiersJson(const QString &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        throw PricingRuleFormatException(QStringLiteral("Volume pricing tiers: not a JSON array"));

    QList<QJsonObject> items;
    bool anyMax = false;
    bool anyMin = false;
    for (const QJsonValue &item : document.array()) {
        if (!item.isObject())
            throw PricingRuleFormatException(QStringLiteral("Volume pricing tiers: an item is not a map"));
        const QJsonObject object = item.toObject();
        // Only the presence of the key counts, so a null "maxVolumeM3" also marks the older form.
        anyMax = anyMax || object.contains(QStringLiteral("maxVolumeM3"));
        anyMin = anyMin || object.contains(QStringLiteral("minVolumeM3"));
        items.append(object);
    }
    // A single "minVolumeM3" anywhere makes the whole list count as the current form; an item that
    // has only "maxVolumeM3" then throws in fromJson because its minimum is missing.
    if (!items.isEmpty() && anyMax && !anyMin)
        return migrateUpperBounds(items);

    QList<VolumePricingTier> tiers;
    for (const QJsonObject &item : items)
        tiers.append(VolumePricingTier::fromJson(item));
    return tiers;
}

// The id is generated on each call, so two calls with the same numbers give tiers with different
// ids.
QList<VolumePricingTier> VolumePricingTierResolver::migrateFromLegacy(double marginPercent, double maxDiscountPercent)
{
    return {VolumePricingTier(VolumePricingTier::generateId(), 0, marginPercent, maxDiscountPercent)};
}

} // namespace core

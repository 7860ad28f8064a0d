/*
 * Builds, stores and reads a thickness that is either one number or a ladder of volume rules. No
 * flag tells the two apart: an empty rule list means fixed, and toJson and collectMmValues branch
 * on that. tryParse accepts a number, an array or a map and sends both ways of storing rules
 * through ladderFrom.
 */
#include "core/models/volume_aware_thickness.h"

#include <QJsonArray>
#include <QJsonObject>

namespace core {

namespace {

// Rungs that cannot be parsed are skipped and the others keep their stored order. When none is
// left the result is nullopt, because a ladder without rungs would count as a fixed thickness with
// no value.
std::optional<VolumeAwareThickness> ladderFrom(const QJsonArray &items)
{
    QList<BaseVolumeThresholdRule> rules;
    for (const QJsonValue &item : items) {
        if (const auto rule = BaseVolumeThresholdRule::tryParse(item))
            rules.append(*rule);
    }
    if (rules.isEmpty())
        return std::nullopt;
    return VolumeAwareThickness::ladder(rules);
}

} // namespace

VolumeAwareThickness VolumeAwareThickness::fixed(double mm)
{
    VolumeAwareThickness thickness;
    thickness.fixedMm_ = mm;
    return thickness;
}

VolumeAwareThickness VolumeAwareThickness::ladder(QList<BaseVolumeThresholdRule> rules)
{
    VolumeAwareThickness thickness;
    thickness.volumeRules_ = std::move(rules);
    return thickness;
}

QJsonValue VolumeAwareThickness::toJson() const
{
    // An absent value is written as 0, which tryParse rejects, so it reads back as nullopt.
    if (isFixed())
        return fixedMm_.value_or(0);
    QJsonArray rules;
    for (const BaseVolumeThresholdRule &rule : volumeRules_)
        rules.append(rule.toJson());
    return QJsonObject{{QStringLiteral("volumeRules"), rules}};
}

std::optional<VolumeAwareThickness> VolumeAwareThickness::tryParse(const QJsonValue &value)
{
    if (value.isDouble()) {
        // The negated comparison rejects NaN as well as zero and negative numbers.
        if (!(value.toDouble() > 0))
            return std::nullopt;
        return fixed(value.toDouble());
    }
    if (value.isArray())
        return ladderFrom(value.toArray());
    if (value.isObject()) {
        const QJsonObject map = value.toObject();
        const QJsonValue fixedValue = map.value(QStringLiteral("fixedMm"));
        // A positive "fixedMm" wins over "volumeRules"; when it is 0 or not a number, the rules
        // are still tried.
        if (fixedValue.isDouble() && fixedValue.toDouble() > 0)
            return fixed(fixedValue.toDouble());
        const QJsonValue rules = map.value(QStringLiteral("volumeRules"));
        if (rules.isArray())
            return ladderFrom(rules.toArray());
    }
    return std::nullopt;
}

QList<double> VolumeAwareThickness::collectMmValues() const
{
    QList<double> values;
    // Drops repeats by exact comparison: rungs giving 1.2 and 1.5, then 1.5 and 2.0, yield 1.2,
    // 1.5, 2.0.
    const auto add = [&](double mm) {
        if (!values.contains(mm))
            values.append(mm);
    };
    if (isFixed()) {
        if (fixedMm_ && *fixedMm_ > 0)
            add(*fixedMm_);
        return values;
    }
    for (const BaseVolumeThresholdRule &rule : volumeRules_) {
        add(rule.belowOrEqualMm());
        add(rule.aboveMm());
    }
    return values;
}

} // namespace core

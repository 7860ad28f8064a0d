/*
 * Carries one thickness rule to and from JSON, with toJson writing the three keys that tryParse
 * reads. The range checks sit in tryParse alone, so a default-constructed rule, all zeros, can be
 * written but is not read back.
 */
#include "core/models/base_volume_threshold_rule.h"

namespace core {

BaseVolumeThresholdRule::BaseVolumeThresholdRule(double thresholdM3, double belowOrEqualMm, double aboveMm)
    : thresholdM3_(thresholdM3)
    , belowOrEqualMm_(belowOrEqualMm)
    , aboveMm_(aboveMm)
{
}

QJsonObject BaseVolumeThresholdRule::toJson() const
{
    return QJsonObject{
        {QStringLiteral("thresholdM3"), thresholdM3_},
        {QStringLiteral("belowOrEqualMm"), belowOrEqualMm_},
        {QStringLiteral("aboveMm"), aboveMm_},
    };
}

std::optional<BaseVolumeThresholdRule> BaseVolumeThresholdRule::tryParse(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject map = value.toObject();
    const QJsonValue threshold = map.value(QStringLiteral("thresholdM3"));
    const QJsonValue below = map.value(QStringLiteral("belowOrEqualMm"));
    const QJsonValue above = map.value(QStringLiteral("aboveMm"));
    // A number stored as a string is refused, not converted, and so is a missing key.
    if (!threshold.isDouble() || !below.isDouble() || !above.isDouble())
        return std::nullopt;
    // The negated form also refuses NaN, for which every comparison is false.
    if (!(threshold.toDouble() > 0) || !(below.toDouble() > 0) || !(above.toDouble() > 0))
        return std::nullopt;
    return BaseVolumeThresholdRule(threshold.toDouble(), below.toDouble(), above.toDouble());
}

} // namespace core

#pragma once

#include <QJsonObject>
#include <QJsonValue>

#include <optional>

namespace core {

// One rung of a volume ladder: the sheet is `belowOrEqualMm` thick for tanks up to
// `thresholdM3` and `aboveMm` thick above it.
class BaseVolumeThresholdRule {
public:
    BaseVolumeThresholdRule() = default;
    BaseVolumeThresholdRule(double thresholdM3, double belowOrEqualMm, double aboveMm);

    double thresholdM3() const { return thresholdM3_; }
    double belowOrEqualMm() const { return belowOrEqualMm_; }
    double aboveMm() const { return aboveMm_; }

    // {"thresholdM3", "belowOrEqualMm", "aboveMm"}
    QJsonObject toJson() const;
    // A map whose three values are all numbers greater than 0; nothing otherwise.
    static std::optional<BaseVolumeThresholdRule> tryParse(const QJsonValue &value);

    friend bool operator==(const BaseVolumeThresholdRule &, const BaseVolumeThresholdRule &) = default;

private:
    double thresholdM3_ = 0;
    double belowOrEqualMm_ = 0;
    double aboveMm_ = 0;
};

} // namespace core

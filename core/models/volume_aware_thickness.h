#pragma once

#include "core/models/base_volume_threshold_rule.h"

#include <QJsonValue>
#include <QList>

#include <optional>

namespace core {

// A sheet thickness that is either fixed or chosen by tank volume through a ladder of rungs.
// With rungs, the fixed value plays no part.
class VolumeAwareThickness {
public:
    VolumeAwareThickness() = default;
    static VolumeAwareThickness fixed(double mm);
    static VolumeAwareThickness ladder(QList<BaseVolumeThresholdRule> rules);

    const std::optional<double> &fixedMm() const { return fixedMm_; }
    const QList<BaseVolumeThresholdRule> &volumeRules() const { return volumeRules_; }
    bool isFixed() const { return volumeRules_.isEmpty(); }
    bool isLadder() const { return !volumeRules_.isEmpty(); }

    // A fixed value is the bare number (0 when absent); a ladder is {"volumeRules": [...]}.
    QJsonValue toJson() const;
    // A number > 0 (fixed); a list of rungs (a ladder of the readable ones, if any); a map with
    // "fixedMm" > 0 or a readable "volumeRules" list; nothing otherwise.
    static std::optional<VolumeAwareThickness> tryParse(const QJsonValue &value);

    // Every thickness this value can give, in first-seen order: the fixed value, or each rung's
    // two thicknesses (thresholds are volumes, not thicknesses).
    QList<double> collectMmValues() const;

    friend bool operator==(const VolumeAwareThickness &, const VolumeAwareThickness &) = default;

private:
    std::optional<double> fixedMm_;
    QList<BaseVolumeThresholdRule> volumeRules_;
};

} // namespace core

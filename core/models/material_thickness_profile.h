#pragma once

#include "core/models/volume_aware_thickness.h"

#include <QJsonObject>
#include <QList>

#include <map>
#include <optional>

namespace core {

// The sheet thicknesses of every part of a tank of one material. K is the number of wall layers
// (1..4); row K of each layer table lists the K layers from the bottom one up.
class MaterialThicknessProfile {
public:
    using NormalLayerTable = std::map<int, QList<VolumeAwareThickness>>;
    using OfficialLayerTable = std::map<int, QList<double>>;

    MaterialThicknessProfile() = default;
    MaterialThicknessProfile(VolumeAwareThickness roofNormalMm, double roofOfficialMm, NormalLayerTable normalLayerMmByK,
                             OfficialLayerTable officialLayerMmByK, VolumeAwareThickness baseForLowK,
                             VolumeAwareThickness baseForK3Mm, VolumeAwareThickness baseForK4Mm,
                             VolumeAwareThickness tensionThicknessMm, VolumeAwareThickness postThicknessMm);

    const VolumeAwareThickness &roofNormalMm() const { return roofNormalMm_; }
    double roofOfficialMm() const { return roofOfficialMm_; }
    const NormalLayerTable &normalLayerMmByK() const { return normalLayerMmByK_; }
    const OfficialLayerTable &officialLayerMmByK() const { return officialLayerMmByK_; }
    const VolumeAwareThickness &baseForLowK() const { return baseForLowK_; }
    const VolumeAwareThickness &baseForK3Mm() const { return baseForK3Mm_; }
    const VolumeAwareThickness &baseForK4Mm() const { return baseForK4Mm_; }
    const VolumeAwareThickness &tensionThicknessMm() const { return tensionThicknessMm_; }
    const VolumeAwareThickness &postThicknessMm() const { return postThicknessMm_; }

    MaterialThicknessProfile copyWith() const { return *this; }

    QJsonObject toJson() const;
    // Each field from `json`, or from `fallback` where it is missing or unreadable; no map at all
    // gives `fallback` itself. Never fails.
    static MaterialThicknessProfile fromJson(const std::optional<QJsonObject> &json, const MaterialThicknessProfile &fallback);

    // Every thickness > 0 the profile can give, in first-seen order: official roof, the six
    // single parts, the normal layers row by row, the official layers row by row.
    QList<double> collectThicknessMmValues() const;

    friend bool operator==(const MaterialThicknessProfile &, const MaterialThicknessProfile &) = default;

private:
    VolumeAwareThickness roofNormalMm_;
    double roofOfficialMm_ = 0;
    NormalLayerTable normalLayerMmByK_;
    OfficialLayerTable officialLayerMmByK_;
    VolumeAwareThickness baseForLowK_;
    VolumeAwareThickness baseForK3Mm_;
    VolumeAwareThickness baseForK4Mm_;
    VolumeAwareThickness tensionThicknessMm_;
    VolumeAwareThickness postThicknessMm_;
};

} // namespace core

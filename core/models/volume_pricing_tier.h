#pragma once

#include <QJsonObject>
#include <QString>

namespace core {

// One step of the volume price ladder: from `minVolumeM3` upward the tank is priced with this
// margin and may be discounted at most this much.
class VolumePricingTier {
public:
    VolumePricingTier() = default;
    VolumePricingTier(QString id, double minVolumeM3, double marginPercent, double maxDiscountPercent);

    const QString &id() const { return id_; }
    double minVolumeM3() const { return minVolumeM3_; }
    double marginPercent() const { return marginPercent_; }
    double maxDiscountPercent() const { return maxDiscountPercent_; }

    VolumePricingTier copyWith() const { return *this; }
    VolumePricingTier withId(QString id) const;

    // {"id", "minVolumeM3", "marginPercent", "maxDiscountPercent"}
    QJsonObject toJson() const;
    // The three numbers are required (PricingRuleFormatException otherwise); a missing, empty or
    // non-text id is generated.
    static VolumePricingTier fromJson(const QJsonObject &json);

    // "tier_<microseconds since the epoch>_<n>", n counting up from 1 in this process, so two ids
    // made in the same microsecond still differ.
    static QString generateId();

    friend bool operator==(const VolumePricingTier &, const VolumePricingTier &) = default;

private:
    QString id_;
    double minVolumeM3_ = 0;
    double marginPercent_ = 0;
    double maxDiscountPercent_ = 0;
};

} // namespace core

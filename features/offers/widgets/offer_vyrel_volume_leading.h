#pragma once

#include "features/features_namespace.h"

#include <QWidget>

namespace features::offers {

class OfferVyrelTintedBadge;

// The start of an offers list card, 82 px wide: the volume over "m³", then the material and,
// for an official project, its badge.
class OfferVyrelVolumeLeading : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWidth = 82;

    OfferVyrelVolumeLeading(const QString &formattedVolume, const QString &materialLabel,
                            bool stainless, bool official, QWidget *parent = nullptr);

    OfferVyrelTintedBadge *materialBadge() const { return material_; }
    OfferVyrelTintedBadge *officialBadge() const { return official_; }

private:
    OfferVyrelTintedBadge *material_;
    OfferVyrelTintedBadge *official_ = nullptr;
};

} // namespace features::offers

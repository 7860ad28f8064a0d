#pragma once

#include "core/models/volume_pricing_tier.h"
#include "features/features_namespace.h"

#include <QList>
#include <QWidget>

#include <functional>

class QLabel;

namespace features::parameters {

// One tier of the list: its volume range, then its margin and largest discount. Clicking it
// opens the tier's editor.
class VolumePricingTierRow : public QWidget {
    Q_OBJECT

public:
    // `tiers` sorted by minimum volume; the row shows the one at `position`.
    VolumePricingTierRow(qsizetype position, const QList<VolumePricingTier> &tiers, const QString &languageCode,
                         std::function<void()> onTap, QWidget *parent = nullptr);

    QLabel *volumeLabel() const { return volume_; }
    QLabel *marginLabel() const { return margin_; }
    QLabel *discountLabel() const { return discount_; }

private:
    QLabel *volume_;
    QLabel *margin_;
    QLabel *discount_;
};

} // namespace features::parameters

#include "features/calculator/widgets/compact_volume_card.h"

namespace features::calculator {

CompactVolumeCard::CompactVolumeCard(bool showPricing, QWidget *parent)
    : QWidget(parent)
{
    Q_UNUSED(showPricing);
}

} // namespace features::calculator

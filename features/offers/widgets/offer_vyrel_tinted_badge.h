#pragma once

#include "common/widgets/app_vyrel_tinted_badge.h"
#include "features/features_namespace.h"

namespace features::offers {

// A small badge of an offers list card (the shared tinted badge under the offers' name).
class OfferVyrelTintedBadge : public AppVyrelTintedBadge {
    Q_OBJECT

public:
    using AppVyrelTintedBadge::AppVyrelTintedBadge;
};

} // namespace features::offers

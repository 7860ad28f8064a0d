#pragma once

#include "features/calculator/models/configurator_share_pricing_overlay.h"
#include "features/calculator/services/configurator_share_image_service.h"
#include "features/features_namespace.h"

#include <QCoroTask>

class QWidget;

namespace features::calculator {

// Sharing the configured tank with its price: the cards are drawn with the overlay's prices,
// framed, written and handed to the share channel. It reports its own failures as a toast.
class ConfiguratorShareController {
public:
    // Completes when the share channel was asked to open, or when the flow ends early (the
    // context is gone: nothing is reported). The configurator's own values are never changed.
    QCoro::Task<void> shareMobilePortraitPreview(QWidget *context, ConfiguratorSharePricingOverlay overlay);

private:
    ConfiguratorShareImageService imageService_;
};

} // namespace features::calculator

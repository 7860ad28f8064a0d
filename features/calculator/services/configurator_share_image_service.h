#pragma once

#include "features/calculator/models/configurator_share_pricing_overlay.h"
#include "features/features_namespace.h"

#include <QByteArray>
#include <QCoroTask>

namespace features::calculator {

// Draws the configurator's cards off screen in their light form, priced with an overlay, and
// turns the capture into the framed portrait JPEG.
class ConfiguratorShareImageService {
public:
    // The cards at `logicalWidth` (360) logical pixels, captured at ratio 3 as PNG bytes. Built,
    // laid out and rendered in one synchronous step from a detached copy of the configurator with
    // the overlay applied, so the configurator on screen is never changed.
    static QByteArray capturePng(const ConfiguratorSharePricingOverlay &overlay, int logicalWidth);

    // capturePng, then framing and JPEG encoding on a worker.
    QCoro::Task<QByteArray> captureJpeg(ConfiguratorSharePricingOverlay overlay, int logicalWidth);
};

} // namespace features::calculator

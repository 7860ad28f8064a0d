#pragma once

#include "features/features_namespace.h"


namespace features::calculator {

// The shared picture: the cards captured at 3 pixels per logical pixel (1080 px at 360), framed on
// a portrait canvas and encoded as JPEG.
struct ConfiguratorShareExportProfile {
    double pixelRatio = 3.0;
    int frameWidth = 1976;
    int frameHeight = 3513;
    int contentWidth = 1080;
    int jpegQuality = 92;
    // The logical width the cards are laid out at.
    int logicalWidth = 360;
};

inline constexpr ConfiguratorShareExportProfile kConfiguratorShareExportProfile{};

} // namespace features::calculator

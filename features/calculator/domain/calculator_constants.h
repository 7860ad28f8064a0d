#pragma once

#include "features/features_namespace.h"

#include <QLatin1StringView>

namespace features::calculator {

// Fixed numbers and names of the tank calculator.

// Geometry limits, in modules.
inline constexpr double kMaxHeightModules = 4.0;
inline constexpr double kMaxHeightWithHalfLayerModules = 3.5;
inline constexpr double kMaxSideModules = 30.0;

// Module lines exist for the four lowest layers only.
inline constexpr int kModuleLineLayers = 4;
inline constexpr int kBomLineCount = 34;

// Steel of one wall module per mm of sheet: 1.5625 (whole) and 0.78125 (half) times the
// thickness times the density factor 8.
inline constexpr double kFullModuleSheetFactor = 1.5625;
inline constexpr double kHalfModuleSheetFactor = 0.78125;
inline constexpr double kSteelDensityFactor = 8.0;
// Base and roof sheets: kg per mm of thickness per floor sheet.
inline constexpr double kFloorSheetKgPerMm = 25.0;
// Posts: section factors of a corner post (per post) and an inner post, metres per layer.
inline constexpr double kCornerPostsSection = 0.0008;
inline constexpr double kPostSection = 0.0002;
inline constexpr double kPostDensity = 8000.0;
inline constexpr double kPostMetresPerLayer = 1.25;
// Tension steel.
inline constexpr double kTensionSheetWidthM = 0.05;
inline constexpr double kTensionSheetShorteningM = 0.15;
inline constexpr double kTensionPlateWidthM = 0.12;
inline constexpr double kTensionPlateLengthM = 0.24;
// Seals: kg per piece.
inline constexpr double kSealKgPerPiece = 0.06;
// 5x40 EPDM strip, metres per full module, half module, floor sheet and odd half floor sheet.
inline constexpr double kEpdmPerFullModuleM = 4.32;
inline constexpr double kEpdmPerHalfModuleM = 3.12;
inline constexpr double kEpdmPerFloorSheetM = 6.48;
inline constexpr double kEpdmHalfFloorAdditionM = 5.28;
// Climbing ladder, metres per whole and per half layer.
inline constexpr double kLadderPerLayerM = 1.08;
inline constexpr double kLadderPerHalfLayerM = 0.48;
// Cubic metres served by one pot of gasket glue (stainless, galvanized) and one silicone tube.
inline constexpr double kGlueStainlessM3 = 5.0;
inline constexpr double kGlueGalvanizedM3 = 3.0;
inline constexpr double kSiliconeM3 = 8.0;
// Assembly adds 10 lira per cubic metre on top of the per-module price.
inline constexpr double kAssemblyTlPerM3 = 10.0;

// Volume tiers: what applies when a tenant has none.
inline constexpr double kDefaultMarginPercent = 25.0;
inline constexpr double kDefaultMaxDiscountPercent = 20.0;

// The preference that remembers the configurator's tank between runs.
inline constexpr QLatin1StringView kConfiguratorStateKey{"configurator_state"};

} // namespace features::calculator

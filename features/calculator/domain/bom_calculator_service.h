#pragma once

#include "core/models/bom_unit_price_parameters.h"
#include "core/models/thickness_rules.h"
#include "features/calculator/domain/bom_item.h"
#include "features/calculator/domain/bom_wall_module_totals.h"
#include "features/calculator/domain/resolved_thickness_snapshot.h"
#include "features/calculator/domain/tank_parameters_model.h"
#include "features/calculator/domain/configurable_thickness_strategy.h"
#include "features/features_namespace.h"

#include <QList>

#include <optional>

namespace features::calculator {

// The bill-of-materials engine of one tank: its dimensions, the counts, lengths, weights and
// thicknesses of everything it is made of, and the priced list of its 34 lines.
//
// The value never changes and caches nothing: every operation computes from the tank, the unit
// prices, the thickness rules or the stored snapshot, and the module sizes (and euro rate) that
// the settings store holds at the moment of the call. With a snapshot, every thickness comes
// from it and the rules are not consulted.
class BomCalculatorService {
public:
    BomCalculatorService(TankParametersModel tank, ThicknessRules thicknessRules,
                         std::optional<BomUnitPriceParameters> priceParams = std::nullopt,
                         std::optional<ResolvedThicknessSnapshot> thicknessSnapshot = std::nullopt);

    const TankParametersModel &tank() const { return tank_; }
    const BomUnitPriceParameters &priceParams() const { return priceParams_; }
    const ThicknessRules &thicknessRules() const { return thicknessRules_; }
    const std::optional<ResolvedThicknessSnapshot> &thicknessSnapshot() const { return thicknessSnapshot_; }

    // --- Dimensions, from the module sizes in the settings.
    double lengthCm() const;
    double widthCm() const;
    double heightCm() const;
    double volumeM3() const;

    // --- The priced list and its totals. The dollar rate comes from the caller, the euro rate
    // from the settings as stored.
    QList<BomItem> getBomItems(double usdRate) const;
    double totalCostTl(double usdRate) const;
    double finalPriceTl(double usdRate, double marginPercent) const;

    // --- Thicknesses, in mm.
    ConfigurableThicknessStrategy thicknessStrategy() const;
    double roofSheetThickness() const;
    double baseSheetThickness() const;
    // Layer 1 first: the snapshot's list as stored, or one entry per wall layer from the rules.
    QList<double> layerThicknesses() const;
    double tensionThicknessMm() const;
    double postThicknessMm() const;

    // --- Wall modules.
    BomWallModuleTotals wallModuleTotals() const;
    double wallModuleCount() const;
    // The wall modules of the three lowest layers (electricity is priced on these).
    double firstThreeLayersWallModuleCount() const;

    // --- Tension steel. Face A sheets are counted from the B columns, face B from the A columns.
    int tensionSheetFaceACount() const;
    int tensionSheetFaceBCount() const;
    int tensionSheetCount() const;
    int tensionPlateCount() const;
    double tensionSheetFaceALengthM() const;
    double tensionSheetFaceBLengthM() const;
    double tensionSheetFaceAWeightKg() const;
    double tensionSheetFaceBWeightKg() const;
    double tensionSheetWeightKg() const;
    double tensionPlateWeightKg() const;
    int araGergiSheetFaceACount() const;
    int araGergiSheetFaceBCount() const;
    int araGergiSheetCount() const;
    int araGergiPlateCount() const;
    double araGergiPlateWeightKg() const;
    double araGergiSheetWeightKg() const;

    // --- Posts, sheets and totals.
    int innerPostCount() const;
    int totalPostCount() const;
    double postWeightKg() const;
    double roofSheetWeightKg() const;
    double baseSheetWeightKg() const;
    double layer1FullWeightKg() const;
    double totalSheetWeightKg() const;

    // --- Bolts, seals and quarter modules.
    int totalBolts() const;
    int seal30x30() const;
    int seal18mm() const;
    int quarterModuleCount() const;

    // --- Workshop totals: perimeter and intermediate tension together.
    bool hasWorkshopTension() const;
    int workshopTensionPlateCount() const;
    double workshopTensionPlateWeightKg() const;
    int workshopTensionSheetFaceACount() const;
    int workshopTensionSheetFaceBCount() const;

private:
    // The priced lines; without names when `named` is false (a total reads only the prices, and
    // naming the lines looks up a translation for each of them).
    QList<BomItem> bomItems(double usdRate, bool named) const;

    // Every thickness one bill of materials needs, resolved once.
    struct Thicknesses {
        double roofMm = 0.0;
        double baseMm = 0.0;
        double tensionMm = 0.0;
        double postMm = 0.0;
        double layerMm[4] = {};
    };

    const MaterialThicknessProfile &profile() const;
    Thicknesses thicknesses() const;
    // Layer `layer` (1 = bottom) at the volume; 0 for a layer the tank, the snapshot or the rules
    // do not have.
    double layerThicknessAt(int layer, double volumeM3) const;
    double floorSheets() const;
    double tensionLevels() const;
    double postLengthM() const;
    const BomPriceParameter &steelParameter() const;

    TankParametersModel tank_;
    ThicknessRules thicknessRules_;
    BomUnitPriceParameters priceParams_;
    std::optional<ResolvedThicknessSnapshot> thicknessSnapshot_;
};

} // namespace features::calculator

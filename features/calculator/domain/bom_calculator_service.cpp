/*
 * Turns a tank's module counts into dimensions, sheet thicknesses, part counts, weights, and
 * finally a priced list of lines. Thicknesses come from the stored snapshot when there is one,
 * otherwise from the material's rules at the tank's volume. The methods are const and keep no
 * results, so module sizes and the euro rate are read anew from CalculatorSettings on each
 * calculation. bomItems gathers the figures in a fixed line order; getBomItems returns those lines
 * with names, while totalCostTl sums the same lines without names and finalPriceTl adds the
 * margin. Several formulas appear both in a method of their own and in bomItems, and must change
 * together.
 */
#include "features/calculator/domain/bom_calculator_service.h"
#include "features/features_namespace.h"

#include "core/localization/label_translation.h"
#include "core/utils/fixed_point_text.h"
#include "features/calculator/domain/calculator_constants.h"
#include "features/calculator/domain/tank_calculator.h"
#include "features/calculator/domain/thickness_rules_resolver.h"
#include "features/calculator/domain/volume_threshold_rules_resolver.h"
#include "features/calculator/domain/calculator_settings.h"

#include <algorithm>
#include <cmath>

namespace features::calculator {

using namespace calculator;

namespace {

// Lengths in metres are listed with two decimals: written that way and read back.
double roundToCents(double value)
{
    // Steel lines round just the listed metres and weigh the unrounded ones, whereas the EPDM
    // strip is also priced from the rounded figure.
    return FixedPointText::format(value, 2).toDouble();
}

int roundedCount(double value)
{
    // Halves away from zero (2.5 tension levels x 3 columns make 8 sheets).
    return int(std::lround(value));
}

QString translated(const QString &key)
{
    // An empty key gives an empty text without a lookup, which callers take as the signal to use
    // their fallback name.
    return key.isEmpty() ? QString() : LabelTranslation::translate(key);
}

// A steel line: priced by weight at the steel price of the slot nearest `priceThicknessMm`.
// Module lines of layers the tank does not have show no thickness but still carry the price of
// their slot, hence the two thicknesses.
BomItem steelLine(bool named, const QString &fallbackName, const BomPriceParameter &steel,
                  const QString &translationKey, double usdRate, double eurRate, double quantity,
                  double thicknessMm, double weightKg,
                  std::optional<double> priceThicknessMm = std::nullopt)
{
    // The line's total is weight times price; quantity is for display and never enters the price.
    // A line of 50 kg at 40 TL costs 2000 TL whether it lists 4 pieces or 12 metres.
    BomItem item;
    if (named) {
        const QString text = translated(translationKey);
        item.name = text.isEmpty() ? fallbackName : text;
    }
    item.thicknessMm = thicknessMm;
    item.quantity = quantity;
    item.weightKg = weightKg;
    // Without a separate price thickness the displayed one selects the price. Module lines pass
    // both, because a line with quantity 0 displays 0 mm.
    item.unitPriceTl =
        steel.toTlForThickness(priceThicknessMm.value_or(thicknessMm), usdRate, eurRate);
    item.totalTl = weightKg * item.unitPriceTl;
    return item;
}

// The name of a line priced by a unit price parameter: its own translation, else the parameter's.
QString parameterLineName(const BomPriceParameter &parameter, const QString &translationKey)
{
    // Three names are tried in turn: the line's own key, then "bom_item_" plus the parameter's
    // key, then the parameter's stored name. The bolt line passes no key of its own and so starts
    // at the second.
    const QString keyText = translated(translationKey);
    if (!keyText.isEmpty())
        return keyText;
    if (parameter.key().isEmpty())
        return parameter.name();
    const QString byParameter = translated(QStringLiteral("bom_item_") + parameter.key());
    return byParameter.isEmpty() ? parameter.name() : byParameter;
}

// A line priced by quantity at a unit price parameter (or at a price worked out by the caller).
BomItem parameterLine(bool named, const BomPriceParameter &parameter, double usdRate, double eurRate,
                      double quantity, const QString &translationKey = {},
                      std::optional<double> customPriceTl = std::nullopt, double weightKg = 0.0)
{
    // Unlike a steel line, this one is priced by quantity; weightKg is carried along for the list
    // and does not affect the total.
    BomItem item;
    if (named)
        item.name = parameterLineName(parameter, translationKey);
    item.quantity = quantity;
    item.weightKg = weightKg;
    // A custom price replaces the parameter's price completely, so its caller must already have
    // converted it to TL. The callers that use it pass quantity 1, which makes the total equal to
    // that price.
    item.unitPriceTl = customPriceTl ? *customPriceTl : parameter.toTl(usdRate, eurRate);
    item.totalTl = quantity * item.unitPriceTl;
    return item;
}

} // namespace

// Missing price parameters become a default-constructed set, so later code needs no null check.
// The snapshot stays optional, because its presence decides in each thickness method whether the
// rules are consulted.
BomCalculatorService::BomCalculatorService(TankParametersModel tank, ThicknessRules thicknessRules,
                                           std::optional<BomUnitPriceParameters> priceParams,
                                           std::optional<ResolvedThicknessSnapshot> thicknessSnapshot)
    : tank_(tank)
    , thicknessRules_(std::move(thicknessRules))
    , priceParams_(priceParams ? std::move(*priceParams) : BomUnitPriceParameters())
    , thicknessSnapshot_(std::move(thicknessSnapshot))
{
}

// --- Dimensions ---------------------------------------------------------------------------

double BomCalculatorService::lengthCm() const
{
    // Dividing the module sizes by 10 gives centimetres. With widths of 1000 and 500, two full
    // modules and one half make 200 + 50 = 250.
    const CalculatorModuleSizes s = CalculatorSettings::moduleSizes();
    return tank_.aFull * s.fullModuleWidth / 10 + tank_.aHalf * s.halfModuleWidth / 10;
}

double BomCalculatorService::widthCm() const
{
    const CalculatorModuleSizes s = CalculatorSettings::moduleSizes();
    return tank_.bFull * s.fullModuleWidth / 10 + tank_.bHalf * s.halfModuleWidth / 10;
}

double BomCalculatorService::heightCm() const
{
    // A whole layer adds the full module's length, but a half layer adds the half module's width,
    // not half of that length.
    const CalculatorModuleSizes s = CalculatorSettings::moduleSizes();
    return tank_.hFull * s.fullModuleLength / 10 + tank_.hHalf * s.halfModuleWidth / 10;
}

double BomCalculatorService::volumeM3() const
{
    // One read of the settings serves all three dimensions. The sums repeat lengthCm, widthCm and
    // heightCm, so a change to those must be made here too, or the volume that drives the
    // thickness rules no longer matches the dimensions. 200 x 300 x 200 cm gives 2 x 3 x 2 = 12
    // m³.
    const CalculatorModuleSizes s = CalculatorSettings::moduleSizes();
    const double length = tank_.aFull * s.fullModuleWidth / 10 + tank_.aHalf * s.halfModuleWidth / 10;
    const double width = tank_.bFull * s.fullModuleWidth / 10 + tank_.bHalf * s.halfModuleWidth / 10;
    const double height = tank_.hFull * s.fullModuleLength / 10 + tank_.hHalf * s.halfModuleWidth / 10;
    return (length / 100) * (width / 100) * (height / 100);
}

// --- Thicknesses --------------------------------------------------------------------------

const MaterialThicknessProfile &BomCalculatorService::profile() const
{
    return ThicknessRulesResolver::profileFor(tank_.isStainless, thicknessRules_);
}

ConfigurableThicknessStrategy BomCalculatorService::thicknessStrategy() const
{
    return ThicknessRulesResolver::strategy(tank_.isStainless, thicknessRules_);
}

BomCalculatorService::Thicknesses BomCalculatorService::thicknesses() const
{
    // Collects the thicknesses in one pass for bomItems, so the volume and the rules are not
    // worked out again for each line. The results must match the single-value methods below, which
    // make the same choice between snapshot and rules.
    Thicknesses t;
    if (thicknessSnapshot_) {
        t.roofMm = thicknessSnapshot_->roofMm;
        t.baseMm = thicknessSnapshot_->baseMm;
        t.tensionMm = thicknessSnapshot_->tensionMm;
        t.postMm = thicknessSnapshot_->postMm;
        // The volume of 0.0 is never used here: layerThicknessAt answers from the snapshot, or
        // returns 0 for a layer outside the tank, before it reaches the rules.
        for (int layer = 1; layer <= calculator::kModuleLineLayers; ++layer)
            t.layerMm[layer - 1] = layerThicknessAt(layer, 0.0);
        return t;
    }
    const double volume = volumeM3();
    const MaterialThicknessProfile &rules = profile();
    const ProjectStatus status = projectStatusOf(tank_.isOfficial);
    // Roof and base depend on the project status as well as the volume, and the base also on the
    // layer count. Tension steel and posts depend on the volume alone within the material's
    // profile.
    t.roofMm = ConfigurableThicknessStrategy::topThickness(rules, status, volume);
    t.baseMm = ConfigurableThicknessStrategy::baseThickness(rules, status, tank_.layerCount(), volume);
    t.tensionMm = VolumeThresholdRulesResolver::resolve(rules.tensionThicknessMm(), volume);
    t.postMm = VolumeThresholdRulesResolver::resolve(rules.postThicknessMm(), volume);
    for (int layer = 1; layer <= calculator::kModuleLineLayers; ++layer)
        t.layerMm[layer - 1] = layerThicknessAt(layer, volume);
    return t;
}

double BomCalculatorService::roofSheetThickness() const
{
    if (thicknessSnapshot_)
        return thicknessSnapshot_->roofMm;
    return ConfigurableThicknessStrategy::topThickness(profile(), projectStatusOf(tank_.isOfficial),
                                                       volumeM3());
}

double BomCalculatorService::baseSheetThickness() const
{
    if (thicknessSnapshot_)
        return thicknessSnapshot_->baseMm;
    return ConfigurableThicknessStrategy::baseThickness(profile(), projectStatusOf(tank_.isOfficial),
                                                        tank_.layerCount(), volumeM3());
}

QList<double> BomCalculatorService::layerThicknesses() const
{
    // The snapshot's list is returned as stored, so its length need not equal the tank's layer
    // count. The list built from the rules has one entry per layer, with layer 1 at index 0.
    if (thicknessSnapshot_)
        return thicknessSnapshot_->layerMm;
    const int k = tank_.layerCount();
    const double volume = volumeM3();
    QList<double> layers;
    layers.reserve(qMax(k, 0));
    for (int layer = 1; layer <= k; ++layer) {
        layers.append(ConfigurableThicknessStrategy::layerThicknessMm(profile(), tank_.isOfficial, k,
                                                                      layer, volume));
    }
    return layers;
}

double BomCalculatorService::layerThicknessAt(int layer, double volumeM3) const
{
    // Layers are numbered from 1. This check precedes the snapshot, so layers it may list beyond
    // the tank's own are ignored; the 0.0 returned makes their weight zero.
    if (layer < 1 || layer > tank_.layerCount())
        return 0.0;
    if (thicknessSnapshot_)
        return thicknessSnapshot_->layerThicknessMm(layer);
    return ConfigurableThicknessStrategy::layerThicknessMm(profile(), tank_.isOfficial,
                                                           tank_.layerCount(), layer, volumeM3);
}

double BomCalculatorService::tensionThicknessMm() const
{
    if (thicknessSnapshot_)
        return thicknessSnapshot_->tensionMm;
    return VolumeThresholdRulesResolver::resolve(profile().tensionThicknessMm(), volumeM3());
}

double BomCalculatorService::postThicknessMm() const
{
    if (thicknessSnapshot_)
        return thicknessSnapshot_->postMm;
    return VolumeThresholdRulesResolver::resolve(profile().postThicknessMm(), volumeM3());
}

// --- Wall modules -------------------------------------------------------------------------

BomWallModuleTotals BomCalculatorService::wallModuleTotals() const
{
    // A whole layer takes one ring of full modules plus the half modules that complete its sides.
    // In a halved top layer the full modules are replaced one for one by half modules, and the
    // side halves are not added. With ring 10, halfRing 2 and three layers of which the top is
    // halved, full modules are 20 and half modules 2 + 2 + 10 = 14, together 34.
    const int k = tank_.layerCount();
    const double ring = 2.0 * tank_.aFull + 2.0 * tank_.bFull;
    const double halfRing = 2.0 * tank_.aHalf + 2.0 * tank_.bHalf;
    BomWallModuleTotals totals;
    for (int layer = 1; layer <= k; ++layer) {
        if (layer == k && tank_.hHalf == 1) {
            totals.halfModules += ring;
        } else {
            totals.fullModules += ring;
            totals.halfModules += halfRing;
        }
    }
    totals.wallModuleCount = totals.fullModules + totals.halfModules;
    return totals;
}

double BomCalculatorService::wallModuleCount() const
{
    return wallModuleTotals().wallModuleCount;
}

double BomCalculatorService::firstThreeLayersWallModuleCount() const
{
    // Applies the layer rule of wallModuleTotals but stops after layer 3. Five whole layers of 12
    // modules count as 36 here and as 60 there. A halved top layer is recognised only when it lies
    // within those three.
    const int k = tank_.layerCount();
    const double ring = 2.0 * tank_.aFull + 2.0 * tank_.bFull;
    const double halfRing = 2.0 * tank_.aHalf + 2.0 * tank_.bHalf;
    double modules = 0.0;
    for (int layer = 1; layer <= std::min(k, 3); ++layer)
        modules += (layer == k && tank_.hHalf == 1) ? ring : ring + halfRing;
    return modules;
}

// --- Tension steel ------------------------------------------------------------------------

double BomCalculatorService::tensionLevels() const
{
    // Half levels are kept: a height of 2.5 gives 1.5 levels. Rounding is left to the sheet
    // counts, and a height of 1 or less gives none.
    return std::max(tank_.h() - 1, 0.0);
}

int BomCalculatorService::tensionSheetFaceBCount() const
{
    // Face B is counted from the columns along A, since its sheets take their length from the
    // tank's width; face A is the reverse. Four columns and a height of 2.5 give 2 x 3 x 1.5 = 9
    // sheets.
    return roundedCount(2.0 * std::max(tank_.columnsA() - 1, 0) * tensionLevels());
}

int BomCalculatorService::tensionSheetFaceACount() const
{
    return roundedCount(2.0 * std::max(tank_.columnsB() - 1, 0) * tensionLevels());
}

int BomCalculatorService::tensionSheetCount() const
{
    return tensionSheetFaceACount() + tensionSheetFaceBCount();
}

int BomCalculatorService::tensionPlateCount() const
{
    // Doubles the already rounded sheet count, so there are exactly two plates for each sheet.
    return 2 * tensionSheetCount();
}

double BomCalculatorService::tensionSheetFaceALengthM() const
{
    // The clamp keeps the length, and with it the sheet weight, from going negative when the tank
    // is shorter than the fixed deduction.
    return std::max(lengthCm() / 100 - kTensionSheetShorteningM, 0.0);
}

double BomCalculatorService::tensionSheetFaceBLengthM() const
{
    return std::max(widthCm() / 100 - kTensionSheetShorteningM, 0.0);
}

double BomCalculatorService::tensionSheetFaceAWeightKg() const
{
    // bomItems multiplies the same factors in the same order. Floating-point products can change
    // in the last bit when regrouped, so keep both in step.
    return tensionSheetFaceACount() * kTensionSheetWidthM * tensionSheetFaceALengthM()
         * tensionThicknessMm() * kSteelDensityFactor;
}

double BomCalculatorService::tensionSheetFaceBWeightKg() const
{
    return tensionSheetFaceBCount() * kTensionSheetWidthM * tensionSheetFaceBLengthM()
         * tensionThicknessMm() * kSteelDensityFactor;
}

double BomCalculatorService::tensionSheetWeightKg() const
{
    return tensionSheetFaceAWeightKg() + tensionSheetFaceBWeightKg();
}

double BomCalculatorService::tensionPlateWeightKg() const
{
    return tensionPlateCount() * kTensionPlateWidthM * kTensionPlateLengthM * tensionThicknessMm()
         * kSteelDensityFactor;
}

int BomCalculatorService::araGergiSheetFaceBCount() const
{
    // These sheets start above height 2; exactly 2 gives none.
    if (!(tank_.h() > 2))
        return 0;
    // There is no factor 2 here, unlike the main tension sheets, and each face is rounded by
    // itself. Four columns at height 2.5 give 3 x 1.5 = 4.5, rounded to 5, while the main count is
    // 9.
    return roundedCount(std::max(tank_.columnsA() - 1, 0) * tensionLevels());
}

int BomCalculatorService::araGergiSheetFaceACount() const
{
    if (!(tank_.h() > 2))
        return 0;
    return roundedCount(std::max(tank_.columnsB() - 1, 0) * tensionLevels());
}

int BomCalculatorService::araGergiSheetCount() const
{
    return araGergiSheetFaceACount() + araGergiSheetFaceBCount();
}

int BomCalculatorService::araGergiPlateCount() const
{
    return 2 * araGergiSheetCount();
}

double BomCalculatorService::araGergiPlateWeightKg() const
{
    return araGergiPlateCount() * kTensionPlateWidthM * kTensionPlateLengthM * tensionThicknessMm()
         * kSteelDensityFactor;
}

double BomCalculatorService::araGergiSheetWeightKg() const
{
    // Both counts are already zero at this height, so the early return merely avoids the thickness
    // lookup.
    if (!(tank_.h() > 2))
        return 0.0;
    const double t = tensionThicknessMm();
    return araGergiSheetFaceACount() * kTensionSheetWidthM * tensionSheetFaceALengthM() * t
               * kSteelDensityFactor
         + araGergiSheetFaceBCount() * kTensionSheetWidthM * tensionSheetFaceBLengthM() * t
               * kSteelDensityFactor;
}

// --- Posts, sheets and totals -------------------------------------------------------------

double BomCalculatorService::floorSheets() const
{
    // One sheet covers two module cells, and the result may be fractional: 3 x 3 cells give 4.5
    // sheets. The fraction is kept for the weights and for the sealing strip in bomItems.
    return tank_.a() * tank_.b() / 2;
}

double BomCalculatorService::postLengthM() const
{
    // A half layer counts like a whole one: the post runs to the top.
    return (tank_.hFull + tank_.hHalf) * kPostMetresPerLayer;
}

int BomCalculatorService::innerPostCount() const
{
    const int nA = tank_.columnsA();
    const int nB = tank_.columnsB();
    // Without this check a side with no columns could produce a negative count.
    if (nA < 2 || nB < 2)
        return 0;
    // The integer division drops an odd remainder on purpose of pairing columns along B: 4 by 5
    // columns give 3 x 2 = 6 posts, and 4 by 4 give 3 x 1 = 3. The two sides are therefore not
    // interchangeable.
    return (nA - 1) * ((nB - 1) / 2);
}

int BomCalculatorService::totalPostCount() const
{
    // The four corner posts are added even when there are no inner posts.
    return innerPostCount() + 4;
}

double BomCalculatorService::postWeightKg() const
{
    return totalPostCount() * kPostSection * postLengthM() * kPostDensity;
}

double BomCalculatorService::roofSheetWeightKg() const
{
    // The roof uses the same sheet count and weight per millimetre as the base; the two differ
    // only in thickness.
    return roofSheetThickness() * kFloorSheetKgPerMm * floorSheets();
}

double BomCalculatorService::baseSheetWeightKg() const
{
    return baseSheetThickness() * kFloorSheetKgPerMm * floorSheets();
}

double BomCalculatorService::layer1FullWeightKg() const
{
    // Despite the name, the result covers all wall layers of the tank. Below a height of 1 it is
    // zero.
    if (tank_.h() < 1)
        return 0.0;
    // The perimeter is measured in modules, and a remaining fraction is dropped. Sides of 2.5 and
    // 2 give 9.
    const double perimeter = std::trunc(2 * tank_.a() + 2 * tank_.b());
    const int k = tank_.layerCount();
    const double volume = volumeM3();
    double weight = 0.0;
    // Layer by layer over the tank's own layers, so a snapshot that lists fewer layers adds
    // nothing for the missing ones and the halved layer is always the half top layer.
    for (int layer = 1; layer <= k; ++layer) {
        double layerWeight = perimeter * kFullModuleSheetFactor * layerThicknessAt(layer, volume)
                           * kSteelDensityFactor;
        if (layer == k && tank_.hHalf == 1)
            layerWeight /= 2;
        weight += layerWeight;
    }
    return weight;
}

double BomCalculatorService::totalSheetWeightKg() const
{
    // The walls enter through the perimeter formula of layer1FullWeightKg, not through the
    // separate full and half module counts that bomItems uses. Posts are included although the
    // name speaks of sheets.
    return layer1FullWeightKg() + baseSheetWeightKg() + roofSheetWeightKg() + tensionPlateWeightKg()
         + tensionSheetWeightKg() + araGergiPlateWeightKg() + araGergiSheetWeightKg()
         + postWeightKg();
}

// --- Bolts, seals and quarter modules -----------------------------------------------------

int BomCalculatorService::totalBolts() const
{
    // A full module edge counts 16 bolts and a half edge 9, so two full modules and one half make
    // 41.
    const double a16 = 16.0 * tank_.aFull + 9.0 * tank_.aHalf;
    const double b16 = 16.0 * tank_.bFull + 9.0 * tank_.bHalf;
    const double v16 = 16.0 * tank_.hFull + 9.0 * tank_.hHalf;
    const double h = tank_.h();
    const int nA = tank_.columnsA();
    const int nB = tank_.columnsB();

    // Each side counts its horizontal seams at h + 1 levels and its vertical seams at columns + 1
    // positions, doubled for the opposite side; the last term adds the inner seams along B twice.
    // For 2 x 2 full modules, height 1 and two columns each way, that is 224 + 224 + 64 = 512.
    double bolts = roundedCount(2 * (a16 * (h + 1) + v16 * (nA + 1)))
                 + roundedCount(2 * (b16 * (h + 1) + v16 * (nB + 1)))
                 + 2.0 * std::max(nA - 1, 0) * b16;
    // Rows along B are taken in pairs, less one. Five full modules give 1.5, rounded up to 2 rows
    // of a16, each counted twice; a half module adds one more row. With two full modules or fewer
    // nothing is added, not even for the half.
    const double innerRows = tank_.bFull / 2.0 - 1;
    if (innerRows > 0)
        bolts += 2 * a16 * (std::ceil(innerRows) + tank_.bHalf);
    // Each tension plate takes four bolts.
    bolts += 4.0 * tensionPlateCount();
    return roundedCount(bolts);
}

int BomCalculatorService::seal30x30() const
{
    const double h = tank_.h();
    if (!(h > 1))
        return 0;
    // Counts inner column lines times inner levels on both pairs of sides. With 4 and 3 columns
    // and height 3 this is 2 x (3 x 2 + 2 x 2) = 20.
    return roundedCount(2 * (std::max(tank_.columnsA() - 1, 0) * (h - 1)
                             + std::max(tank_.columnsB() - 1, 0) * (h - 1)));
}

int BomCalculatorService::seal18mm() const
{
    const double h = tank_.h();
    // Takes the full grid of seam crossings, edges included, and subtracts the places that get a
    // 30x30 seal, so no crossing is counted for both. With 4 and 3 columns and height 3: 72 - 20 =
    // 52.
    return roundedCount(2 * ((tank_.columnsA() + 1) * (h + 1) + (tank_.columnsB() + 1) * (h + 1)))
         - seal30x30();
}

int BomCalculatorService::quarterModuleCount() const
{
    // Quarter modules arise where a half layer meets a half module on a side. The count is 4
    // whether one side has a half or both do.
    return (tank_.hHalf == 1 && (tank_.aHalf == 1 || tank_.bHalf == 1)) ? 4 : 0;
}

// --- Workshop totals ----------------------------------------------------------------------

bool BomCalculatorService::hasWorkshopTension() const
{
    // Uses the same limit as tensionLevels, which is above zero exactly when the height exceeds 1.
    return tank_.h() > 1;
}

int BomCalculatorService::workshopTensionPlateCount() const
{
    // The workshop figures merge the main and the ara gergi parts, which bomItems keeps on
    // separate lines.
    return tensionPlateCount() + araGergiPlateCount();
}

double BomCalculatorService::workshopTensionPlateWeightKg() const
{
    return tensionPlateWeightKg() + araGergiPlateWeightKg();
}

int BomCalculatorService::workshopTensionSheetFaceACount() const
{
    return tensionSheetFaceACount() + araGergiSheetFaceACount();
}

int BomCalculatorService::workshopTensionSheetFaceBCount() const
{
    return tensionSheetFaceBCount() + araGergiSheetFaceBCount();
}

// --- The priced list ----------------------------------------------------------------------

const BomPriceParameter &BomCalculatorService::steelParameter() const
{
    return tank_.isStainless ? priceParams_.steelStainless() : priceParams_.steelGalvanized();
}

QList<BomItem> BomCalculatorService::getBomItems(double usdRate) const
{
    // Same computation as the one behind totalCostTl, so the listed lines add up to that total.
    return bomItems(usdRate, true);
}

QList<BomItem> BomCalculatorService::bomItems(double usdRate, bool named) const
{
    // The dollar rate comes from the caller but the euro rate from the settings, so a changed
    // setting alters prices even for the same argument.
    const double eurRate = CalculatorSettings::eurRate();
    const BomPriceParameter &steel = steelParameter();
    const BomUnitPriceParameters &p = priceParams_;
    const int k = tank_.layerCount();
    const double volume = volumeM3();

    QList<BomItem> items;
    items.reserve(kBomLineCount);

    // 1. Module lines: whole modules of layers 1 to 4, then half modules of layers 1 to 4.
    // Every thickness once: nothing changes during one computation.
    const Thicknesses thickness = thicknesses();
    // Points into the local thickness object, which must therefore outlive both loops.
    const double *layerMm = thickness.layerMm;
    const double ring = 2.0 * tank_.aFull + 2.0 * tank_.bFull;
    const double halfRing = 2.0 * tank_.aHalf + 2.0 * tank_.bHalf;
    const auto isHalfTop = [&](int i) { return i == k && tank_.hHalf == 1; };
    for (int i = 1; i <= kModuleLineLayers; ++i) {
        const double t = layerMm[i - 1];
        const double quantity = (i <= k && !isHalfTop(i)) ? ring : 0.0;
        // The weight uses t rather than the displayed thickness; with quantity 0 it is zero either
        // way. The last argument lets an empty line keep the price for its layer's thickness.
        items.append(steelLine(named, QStringLiteral("Tam Modül %1.Kat").arg(i), steel,
                               QStringLiteral("bom_item_tam_modul_%1_kat").arg(i), usdRate,
                               eurRate, quantity, (i <= k && quantity > 0) ? t : 0.0,
                               quantity * kFullModuleSheetFactor * t * kSteelDensityFactor, t));
    }
    for (int i = 1; i <= kModuleLineLayers; ++i) {
        const double t = layerMm[i - 1];
        const double quantity = i > k ? 0.0 : (isHalfTop(i) ? ring : halfRing);
        items.append(steelLine(named, QStringLiteral("Yarım Modül %1.Kat").arg(i), steel,
                               QStringLiteral("bom_item_yarim_modul_%1_kat").arg(i), usdRate,
                               eurRate, quantity, (i <= k && quantity > 0) ? t : 0.0,
                               quantity * kHalfModuleSheetFactor * t * kSteelDensityFactor, t));
    }

    // 2. Steel structure.
    const double floor = floorSheets();
    const double postLength = postLengthM();
    const double baseMm = thickness.baseMm;
    const double roofMm = thickness.roofMm;
    const double postMm = thickness.postMm;
    const double tensionMm = thickness.tensionMm;
    const int innerPosts = innerPostCount();
    const double faceALength = tensionSheetFaceALengthM();
    const double faceBLength = tensionSheetFaceBLengthM();
    const int faceA = tensionSheetFaceACount();
    const int faceB = tensionSheetFaceBCount();
    // Equals tensionPlateCount, built from the face counts at hand instead of computing them
    // again.
    const int plates = 2 * (faceA + faceB);
    const int araFaceA = araGergiSheetFaceACount();
    const int araFaceB = araGergiSheetFaceBCount();
    const int araPlates = 2 * (araFaceA + araFaceB);
    // Same products in the same order as the weight operations above, so the lines and those
    // operations agree to the last bit.
    const auto sheetKg = [&](int count, double lengthM) {
        return count * kTensionSheetWidthM * lengthM * tensionMm * kSteelDensityFactor;
    };
    const auto platesKg = [&](int count) {
        return count * kTensionPlateWidthM * kTensionPlateLengthM * tensionMm * kSteelDensityFactor;
    };

    items.append(steelLine(named, QStringLiteral("Taban Sacı"), steel, QStringLiteral("bom_item_taban_saci"),
                           usdRate, eurRate, floor, baseMm, baseMm * kFloorSheetKgPerMm * floor));
    items.append(steelLine(named, QStringLiteral("Tavan Sacı"), steel, QStringLiteral("bom_item_tavan_saci"),
                           usdRate, eurRate, floor, roofMm, roofMm * kFloorSheetKgPerMm * floor));
    // The weight takes kCornerPostsSection once, without multiplying by the quantity 4, whereas
    // the inner posts below multiply a single section by their count.
    items.append(steelLine(named, QStringLiteral("Köşe Direkleri"), steel,
                           QStringLiteral("bom_item_kose_direkleri"), usdRate, eurRate, 4, postMm,
                           kCornerPostsSection * postLength * kPostDensity));
    items.append(steelLine(named, QStringLiteral("İç Direkler"), steel, QStringLiteral("bom_item_ic_direkler"),
                           usdRate, eurRate, innerPosts, postMm,
                           innerPosts * kPostSection * postLength * kPostDensity));
    items.append(steelLine(named, QStringLiteral("Gergi Plakası"), steel,
                           QStringLiteral("bom_item_gergi_plakasi"), usdRate, eurRate, plates,
                           tensionMm, platesKg(plates)));
    // The quantity is total metres, not pieces: 4 sheets of 2.95 m and 6 of 1.95 m are listed as
    // 23.5. The weight is worked out per face from the unrounded lengths.
    items.append(steelLine(named, QStringLiteral("Gergi Sacı"), steel, QStringLiteral("bom_item_gergi_saci"),
                           usdRate, eurRate, roundToCents(faceA * faceALength + faceB * faceBLength),
                           tensionMm, sheetKg(faceA, faceALength) + sheetKg(faceB, faceBLength)));
    items.append(steelLine(named, QStringLiteral("Ara Gergi Plakası"), steel,
                           QStringLiteral("bom_item_ara_gergi_plakasi"), usdRate, eurRate, araPlates,
                           tensionMm, platesKg(araPlates)));
    items.append(steelLine(named, QStringLiteral("Ara Gergi Sacı"), steel,
                           QStringLiteral("bom_item_ara_gergi_saci"), usdRate, eurRate,
                           roundToCents(araFaceA * faceALength + araFaceB * faceBLength), tensionMm,
                           sheetKg(araFaceA, faceALength) + sheetKg(araFaceB, faceBLength)));

    // 3. Wall-module totals.
    const BomWallModuleTotals walls = wallModuleTotals();
    // Feeds the electricity line alone; labour, assembly and its bonus use the count over all
    // layers.
    const double firstThreeLayers = firstThreeLayersWallModuleCount();

    // 4. Consumables.
    const double ladderLength = TankCalculator::requiresClimbingLadder(tank_)
                                  ? tank_.hFull * kLadderPerLayerM + tank_.hHalf * kLadderPerHalfLayerM
                                  : 0.0;
    // A tank that needs no climbing ladder keeps this line with length 0.
    items.append(parameterLine(named, p.ladderBase(), usdRate, eurRate, ladderLength,
                               QStringLiteral("bom_item_tirmanma_merdiveni")));
    const int seal18 = seal18mm();
    const int seal30 = seal30x30();
    items.append(parameterLine(named, p.seal18mm(), usdRate, eurRate, seal18,
                               QStringLiteral("bom_item_epdm_conta_18mm"), std::nullopt,
                               seal18 * kSealKgPerPiece));
    items.append(parameterLine(named, p.seal30x30(), usdRate, eurRate, seal30,
                               QStringLiteral("bom_item_epdm_conta_30x30"), std::nullopt,
                               seal30 * kSealKgPerPiece));
    // A started floor sheet gets the strip of a whole one, plus a fixed addition when a fraction
    // remains. 4.5 sheets count as 5 plus the addition; the 0.01 tolerance keeps floating-point
    // residue from triggering it.
    const double strip = walls.fullModules * kEpdmPerFullModuleM
                       + walls.halfModules * kEpdmPerHalfModuleM
                       + std::ceil(floor) * kEpdmPerFloorSheetM
                       + (floor - std::floor(floor) > 0.01 ? kEpdmHalfFloorAdditionM : 0.0);
    items.append(parameterLine(named, p.epdm(), usdRate, eurRate, roundToCents(strip),
                               QStringLiteral("bom_item_epdm_conta_5x40")));
    // No translation key is passed, so the name follows the chosen parameter and can differ
    // between stainless and galvanized bolts.
    items.append(parameterLine(named, tank_.isStainless ? p.boltStainless() : p.boltGalvanized(), usdRate,
                               eurRate, totalBolts()));
    // Counts in half-module steps: two full modules and one half by three full ones give 5 x 6 =
    // 30.
    items.append(parameterLine(named, p.kaide(), usdRate, eurRate,
                               (2.0 * tank_.aFull + tank_.aHalf) * (2.0 * tank_.bFull + tank_.bHalf),
                               QStringLiteral("bom_item_plastik_kaide")));
    items.append(parameterLine(named, p.plasticCover(), usdRate, eurRate, 1,
                               QStringLiteral("bom_item_plastik_kapak")));
    // Rounds up, so a started share of volume takes a whole unit. The volume served by one unit
    // depends on the material.
    items.append(parameterLine(
        named, p.glue502(), usdRate, eurRate,
        std::ceil(volume / (tank_.isStainless ? kGlueStainlessM3 : kGlueGalvanizedM3)),
        QStringLiteral("bom_item_conta_yapistirici")));
    items.append(parameterLine(named, p.silicone(), usdRate, eurRate, std::ceil(volume / kSiliconeM3),
                               QStringLiteral("bom_item_silikon")));
    items.append(parameterLine(named, tank_.isStainless ? p.fittingsStainless() : p.fittingsGalvanized(),
                               usdRate, eurRate, 1, QStringLiteral("bom_item_fittings")));
    // The hose length is the tank height in metres, left unrounded.
    items.append(parameterLine(named, p.levelHose(), usdRate, eurRate, heightCm() / 100,
                               QStringLiteral("bom_item_seviye_hortumu")));
    items.append(parameterLine(named, p.sprayPaint(), usdRate, eurRate, 1,
                               QStringLiteral("bom_item_sprey_boya")));
    items.append(parameterLine(named, p.weldingWire(), usdRate, eurRate, 1,
                               QStringLiteral("bom_item_kaynak_teli")));
    items.append(parameterLine(named, p.labor(), usdRate, eurRate, walls.wallModuleCount,
                               QStringLiteral("bom_item_uretim_isciligi")));
    items.append(parameterLine(named, p.electricity(), usdRate, eurRate, firstThreeLayers,
                               QStringLiteral("bom_item_elektrik")));

    // 5. Services.
    const double perimeter = std::trunc(2 * tank_.a() + 2 * tank_.b());
    // The wall area in modules plus the floor area is charged at the transport rate, and the base
    // fee is added once. Two layers on a 3 x 2 floor give 2 x 10 + 6 = 26 units.
    const double transportPrice =
        (k * perimeter + tank_.a() * tank_.b()) * p.transport().toTl(usdRate, eurRate)
        + p.transportBase().toTl(usdRate, eurRate);
    items.append(parameterLine(named, p.transport(), usdRate, eurRate, 1,
                               QStringLiteral("bom_item_nakliye"), transportPrice));
    // The module part is converted from the parameter's currency, while the volume part is a
    // constant already in TL and does not follow the rates.
    const double montagePrice = p.montage().toTl(usdRate, eurRate) * walls.wallModuleCount
                              + kAssemblyTlPerM3 * volume;
    items.append(parameterLine(named, p.montage(), usdRate, eurRate, 1,
                               QStringLiteral("bom_item_montaj_isciligi"), montagePrice));
    items.append(parameterLine(named, p.montageBonus(), usdRate, eurRate, walls.wallModuleCount,
                               QStringLiteral("bom_item_montaj_primi")));
    return items;
}

double BomCalculatorService::totalCostTl(double usdRate) const
{
    double total = 0.0;
    // Passing false skips the translation lookups, which the sum does not need. The line totals
    // are added unrounded.
    for (const BomItem &item : bomItems(usdRate, false))
        total += item.totalTl;
    return total;
}

double BomCalculatorService::finalPriceTl(double usdRate, double marginPercent) const
{
    // The margin is a percentage on top of cost, not a share of the selling price: 1000 TL at 25
    // gives 1250 TL.
    return totalCostTl(usdRate) * (1 + marginPercent / 100);
}

} // namespace features::calculator

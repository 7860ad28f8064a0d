#pragma once

#include "core/models/material_thickness_profile.h"
#include "core/models/price_currency.h"
#include "features/features_namespace.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace features::parameters {

// The thickness recipe as the thickness rules page addresses it: sixteen named slots per
// material, thicknesses compared by their canonical sheet value, and the texts a recipe value is
// shown with.
class ThicknessRulesFormat {
public:
    // "roofNormal", the layer slots for K = 1..4 (n = 1..K), "baseLow", "baseK3", "baseK4",
    // "tension", "post": the order in which the page walks a material.
    static const QStringList &slotKeys();
    // "normalLayer_3_2" is layer 2 of the three-layer table.
    static QString normalLayerSlotKey(int layerCount, int layer);
    // The base slot shown under the table of `layerCount` layers.
    static QString baseSlotKeyForLayerCount(int layerCount);
    // The profile's value in that slot; an unknown key gives an empty value.
    static VolumeAwareThickness slotValue(const MaterialThicknessProfile &profile, const QString &slotKey);

    // True when the canonical values of both thicknesses differ by less than 0.001.
    static bool mmEquals(double a, double b);
    // "1.5 mm" in English, "1,5 mm" in Turkish and German, "2 mm" for whole numbers.
    static QString mmLabel(double mm, const QString &languageCode);
    // "please_enter_value" for no text, "thickness_rules_positive_required" for anything that is
    // not a number above 0, nothing otherwise.
    static std::optional<QString> positiveValidator(const QString &text, const QString &languageCode);
    // " USD" followed by the per-kilogram text, in the given language.
    static QString priceSuffix(PriceCurrency currency, const QString &languageCode);
};

} // namespace features::parameters

#pragma once
#include "features/features_namespace.h"


namespace features::calculator {

// One tank's geometry: whole modules per axis, one half module per axis (held as the integer 0
// or 1, as offers and orders store it), the official-project flag and the material. Every rule
// that asks whether an axis has a half module compares the half value with 1.
struct TankParametersModel {
    int aFull = 0;
    int bFull = 0;
    int hFull = 0;
    int aHalf = 0;
    int bHalf = 0;
    int hHalf = 0;
    bool isOfficial = false;
    bool isStainless = true;

    // Length, width and height in modules (a half module counts 0.5).
    double a() const { return aFull + 0.5 * aHalf; }
    double b() const { return bFull + 0.5 * bHalf; }
    double h() const { return hFull + 0.5 * hHalf; }
    // Wall layers: the half-height layer, when there is one, is the top layer.
    int layerCount() const { return hFull + (hHalf == 1 ? 1 : 0); }
    // Module columns on an A face and on a B face; a half module is a column of its own.
    int columnsA() const { return aFull + aHalf; }
    int columnsB() const { return bFull + bHalf; }

    friend bool operator==(const TankParametersModel &, const TankParametersModel &) = default;
};

} // namespace features::calculator

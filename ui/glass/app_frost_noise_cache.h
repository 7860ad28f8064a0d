#pragma once

#include "ui/ui_namespace.h"

#include <QByteArray>
#include <QImage>

namespace ui {

// The grain of the glass: a 128 x 128 noise tile made once per process from a fixed seed, so it
// is the same on every start, and shared by every glass surface.
class AppFrostNoiseCache {
public:
    static constexpr int tileSize = 128;

    // The tile as an RGBA image (only its alpha is ever used).
    static const QImage &tile();
    // The tile's bytes, row by row, four per pixel (red, green, blue, alpha).
    static QByteArray createTileBytes();
    // The tile tinted for painting in the current theme: the page colour at the theme's grain
    // strength, carried by the tile's alpha. One tile is kept per brightness.
    static const QImage &tintedTile();

private:
    static double sampleBilinear(int n, const double *lattice, int x, int y);
    static void boxBlur(quint8 *tile, quint8 *scratch);
};

} // namespace ui

/*
 * Builds a repeatable noise tile and two faintly tinted versions of it for painting. Two coarse
 * grids of random numbers are interpolated up to tile size, mixed into near-white pixels with a
 * low alpha, then softened by a box blur. The tinted versions take their alpha from that tile and
 * their colour from the page. The images live in function-local statics, so the first request pays
 * for the work and later ones get references that stay valid until the process ends.
 */
#include "ui/glass/app_frost_noise_cache.h"
#include "ui/ui_namespace.h"

#include "ui/theme/app_surface_colors.h"
#include "ui/theme/vyrel_theme_scope.h"

#include <array>
#include <cmath>
#include <random>
#include <vector>

namespace ui {

namespace {

constexpr int kSize = AppFrostNoiseCache::tileSize;
constexpr int kRadius = 3;

// Rounds halves away from zero, then limits the result to a byte: 248.5 gives 249, 300 gives 255
// and a negative value gives 0.
int roundHalfAwayClamped(double v)
{
    const double r = v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
    return static_cast<int>(std::clamp(r, 0.0, 255.0));
}

} // namespace

// Reads an n by n cell grid at tile pixel (x, y), blending the four surrounding nodes. The lattice
// must hold (n + 1) * (n + 1) values, row by row, because the last cell also needs a node on its
// far side. With n = 10, x = 16 maps to 1.25: nodes 1 and 2, a quarter of the way between them.
double AppFrostNoiseCache::sampleBilinear(int n, const double *lattice, int x, int y)
{
    const double fx = double(x) / kSize * n;
    const double fy = double(y) / kSize * n;
    const int ix = std::clamp(static_cast<int>(std::floor(fx)), 0, n - 1);
    const int iy = std::clamp(static_cast<int>(std::floor(fy)), 0, n - 1);
    const int stride = n + 1;
    const double tx = fx - ix;
    const double ty = fy - iy;
    const double a = lattice[iy * stride + ix];
    const double b = lattice[iy * stride + ix + 1];
    const double c = lattice[(iy + 1) * stride + ix];
    const double d = lattice[(iy + 1) * stride + ix + 1];
    const double top = a + (b - a) * tx;
    const double bottom = c + (d - c) * tx;
    return top + (bottom - top) * ty;
}

void AppFrostNoiseCache::boxBlur(quint8 *tile, quint8 *scratch)
{
    // Horizontal from the tile into the scratch buffer, vertical back: each channel becomes the
    // integer mean of the 7 pixels around it along the pass, edges repeated.
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            for (int ch = 0; ch < 4; ++ch) {
                int sum = 0;
                for (int k = -kRadius; k <= kRadius; ++k) {
                    const int xx = std::clamp(x + k, 0, kSize - 1);
                    sum += tile[(y * kSize + xx) * 4 + ch];
                }
                // Integer division rounds down, so six neighbours of 10 and one of 16 sum to 76
                // and give 10.
                scratch[(y * kSize + x) * 4 + ch] = static_cast<quint8>(sum / 7);
            }
        }
    }
    // Each vertical mean reads rows above and below, so the horizontal pass must have filled the
    // whole scratch buffer first.
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            for (int ch = 0; ch < 4; ++ch) {
                int sum = 0;
                for (int k = -kRadius; k <= kRadius; ++k) {
                    const int yy = std::clamp(y + k, 0, kSize - 1);
                    sum += scratch[(yy * kSize + x) * 4 + ch];
                }
                tile[(y * kSize + x) * 4 + ch] = static_cast<quint8>(sum / 7);
            }
        }
    }
}

QByteArray AppFrostNoiseCache::createTileBytes()
{
    // Any deterministic uniform generator seeded with 42 serves; the Mersenne twister's raw
    // output is fixed by the standard, and the conversion to [0, 1) is ours, so the tile is the
    // same with every compiler and library.
    std::mt19937 generator(42);
    auto next = [&generator] { return double(generator()) / 4294967296.0; };
    std::array<double, 11 * 11> latticeA{};
    std::array<double, 23 * 23> latticeB{};
    // The fill order is part of the result: both grids draw from one generator, so swapping the
    // loops would change the tile.
    for (double &v : latticeA)
        v = next();
    for (double &v : latticeB)
        v = next();

    QByteArray bytes(kSize * kSize * 4, Qt::Uninitialized);
    auto *px = reinterpret_cast<quint8 *>(bytes.data());
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const double a = sampleBilinear(10, latticeA.data(), x, y);
            const double b = sampleBilinear(22, latticeB.data(), x, y);
            // The weights add up to 1 and the samples stay below 1, so v lies in 0 to 14. Colour
            // therefore runs from 238 to 252 and alpha from 10 to 24, and the clamp does not cut
            // in.
            const double v = (0.78 * a + 0.22 * b) * 14;
            quint8 *p = px + (y * kSize + x) * 4;
            const int rgb = roundHalfAwayClamped(v + 238);
            p[0] = p[1] = p[2] = static_cast<quint8>(rgb);
            p[3] = static_cast<quint8>(roundHalfAwayClamped(v + 10));
        }
    }
    std::vector<quint8> scratch(bytes.size());
    boxBlur(px, scratch.data());
    return bytes;
}

const QImage &AppFrostNoiseCache::tile()
{
    static const QImage image = [] {
        static const QByteArray bytes = createTileBytes();
        // This constructor only wraps the bytes; the copy gives the image pixels of its own.
        return QImage(reinterpret_cast<const uchar *>(bytes.constData()), kSize, kSize,
                      kSize * 4, QImage::Format_RGBA8888)
            .copy();
    }();
    return image;
}

const QImage &AppFrostNoiseCache::tintedTile()
{
    auto make = [](bool isDark) {
        const QImage &source = tile();
        const QColor base = AppSurfaceColors::pageColor(isDark);
        const double strength = isDark ? 0.12 : 0.14;
        QImage out(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < kSize; ++y) {
            auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
            for (int x = 0; x < kSize; ++x) {
                // Alpha 20 becomes 2 in the dark tile (2.4) and 3 in the light one (2.8).
                const int alpha = qRound(qAlpha(source.pixel(x, y)) * strength);
                line[x] = qPremultiply(qRgba(base.red(), base.green(), base.blue(), alpha));
            }
        }
        return out;
    };
    // Both tiles are made on the first call, so a theme switch merely picks the other one.
    static const QImage light = make(false);
    static const QImage darkTile = make(true);
    return VyrelThemeScope::isDark() ? darkTile : light;
}

} // namespace ui

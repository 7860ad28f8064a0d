#pragma once

#include <QImage>

#include <algorithm>
#include <cstdlib>

namespace testsupport {

// Pixels of two images of one size and format whose channels differ by more than
// `channelTolerance`: reference pictures are compared with this, since fonts and antialiasing may
// move a few values from one machine to the next.
inline int differingPixels(const QImage &a, const QImage &b, int channelTolerance)
{
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *ra = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *rb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int d = std::max({std::abs(qRed(ra[x]) - qRed(rb[x])), std::abs(qGreen(ra[x]) - qGreen(rb[x])),
                                    std::abs(qBlue(ra[x]) - qBlue(rb[x])), std::abs(qAlpha(ra[x]) - qAlpha(rb[x]))});
            if (d > channelTolerance)
                ++differing;
        }
    }
    return differing;
}

} // namespace testsupport

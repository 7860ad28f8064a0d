/*
 * Builds the default type scale by filling each step from a size table for desktop or touch, with
 * weight and colour chosen by index.
 */
#include "ui/theme/vyrel_typography.h"
#include "ui/ui_namespace.h"

namespace ui {

VyrelTypography VyrelTypography::defaults(bool touch, const VyrelColorScheme &colors,
                                          const QString &family)
{
    static constexpr std::array<qreal, kSteps> kDesktop{11, 12, 13, 14, 15, 16, 18,
                                                        20, 24, 28, 32, 36, 44, 56};
    static constexpr std::array<qreal, kSteps> kTouch{12, 13, 14, 16, 17, 18, 20,
                                                      22, 26, 30, 34, 38, 46, 58};
    VyrelTypography t;
    for (int i = 0; i < kSteps; ++i) {
        VyrelTextStyle &s = t.steps_.at(i);
        s.family = family;
        s.pixelSize = touch ? kTouch.at(i) : kDesktop.at(i);
        // The index is zero-based while step() counts from one: i = 3 is step(4), 14 px on desktop
        // or 16 on touch, at weight 400.
        s.weight = i < 4 ? 400 : (i < 7 ? 500 : 600);
        s.color = i == 1 ? colors.mutedForeground : colors.foreground;
    }
    return t;
}

} // namespace ui

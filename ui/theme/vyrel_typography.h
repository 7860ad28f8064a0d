#pragma once

#include "ui/theme/vyrel_color_scheme.h"
#include "ui/theme/vyrel_text_style.h"
#include "ui/ui_namespace.h"

#include <array>

namespace ui {

// The kit's type scale: fourteen steps from the smallest to the largest. The named accessors are
// the steps that the controls use.
class VyrelTypography {
public:
    static constexpr int kSteps = 14;

    // The kit's default scale for a variant (touch platforms get larger text) in one family,
    // coloured for the colour set.
    static VyrelTypography defaults(bool touch, const VyrelColorScheme &colors,
                                    const QString &family);

    const VyrelTextStyle &step(int oneBased) const { return steps_.at(oneBased - 1); }
    VyrelTextStyle &step(int oneBased) { return steps_.at(oneBased - 1); }

    const VyrelTextStyle &muted() const { return step(2); }
    const VyrelTextStyle &small() const { return step(4); }
    const VyrelTextStyle &p() const { return step(4); }
    const VyrelTextStyle &large() const { return step(7); }
    const VyrelTextStyle &h4() const { return step(8); }
    const VyrelTextStyle &h3() const { return step(9); }

    bool operator==(const VyrelTypography &) const = default;

private:
    std::array<VyrelTextStyle, kSteps> steps_{};
};

} // namespace ui

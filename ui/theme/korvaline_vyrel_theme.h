#pragma once

#include "ui/theme/vyrel_color_scheme.h"
#include "ui/theme/vyrel_typography.h"
#include "ui/ui_namespace.h"

#include <QString>

#include <array>

namespace ui {

// The themed control kit's theme as the application configures it: colours, type, radii and the
// handful of per-control values the shared controls read. Built anew for every resolve; cheap.
class KorvalineVyrelTheme {
public:
    static KorvalineVyrelTheme light(bool touch);
    static KorvalineVyrelTheme dark(bool touch);
    static KorvalineVyrelTheme resolve(bool isDark);
    static bool isTouchPlatform();

    // The three radii of the application, all corners circular.
    static qreal cardBorderRadius();
    static qreal buttonBorderRadius();
    static qreal inputBorderRadius();

    QString name;
    bool touch = false;
    VyrelColorScheme colors;
    VyrelTypography typography;
    // The kit's nine-step radius scale.
    std::array<qreal, 9> radius{};
    qreal borderWidth = 1;
    // Focus outline: primary colour, following the fourth radius step.
    qreal focusOutlineWidth = 1;
    qreal focusOutlineOffset = 3;
    // Header titles: root headers carry the large title, nested ones the smaller.
    VyrelTextStyle rootHeaderTitle;
    VyrelTextStyle nestedHeaderTitle;
    // Text fields.
    QColor textFieldFill;
    QColor textFieldBorder;
    // Item groups: the selected item is the foreground faintly over the card colour.
    QColor itemSelectedFill;
    // Kit heights: a standard control and the small outline control of list toolbars.
    qreal controlHeight = 44;
    qreal smallControlHeight = 36;

    bool isDark() const { return colors.dark; }
    bool operator==(const KorvalineVyrelTheme &) const = default;

private:
    static KorvalineVyrelTheme build(bool dark, bool touch);
};

} // namespace ui

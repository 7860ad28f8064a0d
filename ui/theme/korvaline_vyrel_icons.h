#pragma once

#include "ui/theme/app_icon_data.h"
#include "ui/ui_namespace.h"

#include <optional>

namespace ui {

// The one place that says which glyph of the installed icon font stands for each code point the
// application uses. The application addresses its icons by its own stable code points; this table
// maps them to the Material Design Icons font from the fonts-materialdesignicons-webfont package.
// Where that font has no outlined twin of a filled glyph, the plain variant is the filled glyph's
// outline, stroked.
class KorvalineVyrelIcons {
public:
    enum class Role {
        check,
        chevronDown,
        chevronLeft,
        chevronRight,
        chevronUp,
        alert,
        showPassword,
        hidePassword,
        resizeUpDown,
        resizeLeftRight,
        spinner,
        avatarPlaceholder,
        close,
    };

    struct FontGlyph {
        char32_t codePoint = 0;
        bool outlined = false; // draw the outline of the glyph instead of filling it
    };

    // Glyph of the kit's icon set for a role.
    static AppIconData duziva(Role role);
    // The installed font's glyph for an icon, or none when the table does not know it.
    static std::optional<FontGlyph> fontGlyphFor(const AppIconData &icon);
    // Family name of the installed icon font.
    static QString fontFamily();

    static AppIconData backIcon();
};

} // namespace ui

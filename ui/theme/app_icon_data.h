#pragma once

#include "ui/ui_namespace.h"

#include <QString>

namespace ui {

// One glyph: a code point of a font family. "Duziva" is the application's icon font; the
// toolkit's built-in icons (chevrons, the back arrow) come from the family "VyrelBuiltin".
struct AppIconData {
    char32_t codePoint = 0;
    QString fontFamily = QStringLiteral("Duziva");
    QString fontPackage = QStringLiteral("duzivas");

    static AppIconData duziva(char32_t codePoint) { return AppIconData{codePoint}; }
    static AppIconData builtin(char32_t codePoint)
    {
        return AppIconData{codePoint, QStringLiteral("VyrelBuiltin"), QString()};
    }
    bool isDuziva() const { return fontPackage == QLatin1String("duzivas"); }
    bool operator==(const AppIconData &) const = default;
};

} // namespace ui

#pragma once

#include "ui/ui_namespace.h"

#include <QString>

namespace ui {

// Makes the typeface "Inter" and the icon font available to the process. Both come from Debian
// packages (fonts-inter, fonts-materialdesignicons-webfont); a copy under the module's
// assets/fonts folder wins, so an installation can ship its own.
class AppFontLoader {
public:
    // Idempotent; whether the icon font is available afterwards.
    static bool ensureLoaded();
};

} // namespace ui

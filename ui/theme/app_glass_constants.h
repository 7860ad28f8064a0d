#pragma once

#include "ui/ui_namespace.h"

#include <QtGlobal>

namespace ui {

class AppGlassConstants {
public:
    // Height of the frosted strip under the bottom system bar: touch platforms have a gesture bar
    // to cover, desktops do not.
    static qreal bottomScrubHeightOf();
};

} // namespace ui

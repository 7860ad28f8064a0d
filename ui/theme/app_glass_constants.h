#pragma once

#include <QtGlobal>

class AppGlassConstants {
public:
    // Height of the frosted strip under the bottom system bar: touch platforms have a gesture bar
    // to cover, desktops do not.
    static qreal bottomScrubHeightOf();
};

#pragma once

#include "features/features_namespace.h"
#include "ui/theme/app_icon_data.h"

namespace features::offers {

// The glyphs of the offer detail page's actions, the same in the buttons and in the sheet.
class OfferDetailActionIcons {
public:
    static AppIconData viewPdf() { return AppIconData::duziva(0xE1AA); }
    static AppIconData linkedOrders() { return AppIconData::duziva(0xE375); }
    static AppIconData createOrder() { return AppIconData::duziva(0xE145); }
    static AppIconData editPricing() { return AppIconData::duziva(0xE3C9); }
    static AppIconData requestDiscount() { return AppIconData::duziva(0xE163); }
    static AppIconData recordAccess() { return AppIconData::duziva(0xE60E); }
    static AppIconData deleteOffer() { return AppIconData::duziva(0xE872); }
};

} // namespace features::offers

/*
 * Turns a bill-of-materials quantity into text, choosing between two decimals and a whole number
 * by which item the line is for.
 */
#include "features/calculator/utils/bom_quantity_display.h"
#include "features/features_namespace.h"

#include "core/localization/label_translation.h"
#include "core/utils/locale_number_helper.h"

#include <cmath>

namespace features::calculator {

namespace {

// Each key serves twice: compared directly with a line's key, and translated for comparison with
// its name.
const QString kLadderKey = QStringLiteral("bom_item_tirmanma_merdiveni");
const QString kLevelHoseKey = QStringLiteral("bom_item_seviye_hortumu");

} // namespace

bool BomQuantityDisplay::usesFractionalQuantity(const std::optional<QString> &materialName,
                                                const std::optional<QString> &translationKey)
{
    if (translationKey && (*translationKey == kLadderKey || *translationKey == kLevelHoseKey))
        return true;
    // Reached also when a key is given but is neither of the two; the name can then still decide.
    if (!materialName)
        return false;
    // The name must equal the current translation exactly. A name kept from another language is
    // not recognised, and its quantity is rounded up.
    return *materialName == LabelTranslation::translate(kLadderKey)
        || *materialName == LabelTranslation::translate(kLevelHoseKey);
}

QString BomQuantityDisplay::format(const QString &languageCode, double quantity,
                                   const std::optional<QString> &materialName,
                                   const std::optional<QString> &translationKey)
{
    if (!(quantity > 0))
        return QStringLiteral("0");
    if (usesFractionalQuantity(materialName, translationKey))
        return LocaleNumberHelper::format(languageCode, quantity, 2);
    // Rounded up before formatting, so 2.1 shows as 3 while 2 stays 2.
    return LocaleNumberHelper::format(languageCode, std::ceil(quantity), 0);
}

} // namespace features::calculator

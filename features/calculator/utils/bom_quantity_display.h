#pragma once

#include "features/features_namespace.h"

#include <QString>

#include <optional>

namespace features::calculator {

// How a bill-of-materials quantity is shown: the ladder and the level hose in metres with two
// decimals, everything else (strip and sheet metres included) rounded up to a whole number.
class BomQuantityDisplay {
public:
    static QString format(const QString &languageCode, double quantity,
                          const std::optional<QString> &materialName = std::nullopt,
                          const std::optional<QString> &translationKey = std::nullopt);
    // Whether the line is one of the two shown with decimals: by its key, or failing a key, by
    // its name in the current language.
    static bool usesFractionalQuantity(const std::optional<QString> &materialName,
                                       const std::optional<QString> &translationKey);
};

} // namespace features::calculator

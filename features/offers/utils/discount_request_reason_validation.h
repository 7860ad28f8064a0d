#pragma once

#include "features/features_namespace.h"

#include <QString>

namespace features::offers {

class DiscountRequestReasonValidation {
public:
    static constexpr int kMaxLength = 500;

    // Not empty after trimming white space at both ends.
    static bool hasValidContent(const QString &text);
    // Has content and at most kMaxLength characters once trimmed.
    static bool isValid(const QString &text);
};

} // namespace features::offers

/*
 * Checks a reason text after trimming, so surrounding white space neither counts as content nor
 * uses up the length limit.
 */
#include "features/offers/utils/discount_request_reason_validation.h"
#include "features/features_namespace.h"

namespace features::offers {

bool DiscountRequestReasonValidation::hasValidContent(const QString &text)
{
    return !text.trimmed().isEmpty();
}

bool DiscountRequestReasonValidation::isValid(const QString &text)
{
    const QString trimmed = text.trimmed();
    // The size counts UTF-16 units, so an emoji outside the basic plane takes two of the 500.
    return !trimmed.isEmpty() && trimmed.size() <= kMaxLength;
}

} // namespace features::offers

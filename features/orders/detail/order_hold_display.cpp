/*
 * Looks up the text of a hold reason under a key built from its storage value, so a changed
 * storage value needs a matching translation key; an empty language code passes no language on.
 */
#include "features/orders/detail/order_hold_display.h"
#include "features/features_namespace.h"

#include "core/localization/label_translation.h"

namespace features::orders {

QString OrderHoldDisplay::reasonLabelKey(OrderHoldReason reason)
{
    return QStringLiteral("order_hold_reason_") + OrderHoldReasonStorage::storageValue(reason);
}

QString OrderHoldDisplay::reasonLabel(OrderHoldReason reason, const QString &languageCode)
{
    if (languageCode.isEmpty())
        return LabelTranslation::translate(reasonLabelKey(reason));
    return LabelTranslation::translate(reasonLabelKey(reason), languageCode);
}

} // namespace features::orders

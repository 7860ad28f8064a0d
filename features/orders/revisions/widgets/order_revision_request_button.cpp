/*
 * Hands the base class an empty callback while busy, so a press then has nothing to run and the
 * caller's onPressed is dropped rather than kept for later.
 */
#include "features/features_namespace.h"
#include "features/orders/revisions/widgets/order_revision_request_button.h"

#include "core/localization/label_translation.h"
#include "features/orders/detail/pages/order_action_sheets.h"

namespace features::orders {

OrderRevisionRequestButton::OrderRevisionRequestButton(bool busy, std::function<void()> onPressed, QWidget *parent)
    : AppLoadingSecondaryButton(busy, busy ? std::function<void()>() : std::move(onPressed),
                                LabelTranslation::translate(QStringLiteral("order_request_revision_action")),
                                OrderDetailActionIcons::requestRevision(), parent)
{
    setObjectName(QStringLiteral("orderRevisionRequestButton"));
    // The same key as the text translated above, so the two have to change together.
    setLabelKey(QStringLiteral("order_request_revision_action"));
    setExpanded(true);
}

} // namespace features::orders

/*
 * Decides whether the workshop document of an order may be made; the user is tested first, so it
 * is dereferenced only when present.
 */
#include "features/orders/documents/order_workshop_pdf_policy.h"
#include "features/features_namespace.h"

#include "features/orders/domain/rules/order_visibility.h"

namespace features::orders {

bool OrderWorkshopPdfPolicy::canGenerateWorkshopPdf(const Order &order, const std::optional<auth::AppUser> &user)
{
    return user && order.status == OrderStatus::approved && order.workOrderNumber && OrderVisibility::canViewOrder(order, *user);
}

} // namespace features::orders

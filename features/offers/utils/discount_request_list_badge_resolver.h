#pragma once

#include "features/features_namespace.h"
#include "features/offers/models/discount_request.h"
#include "features/offers/models/discount_request_list_badge_status.h"

#include <QHash>
#include <QList>

#include <optional>

namespace features::offers {

// The one badge an offer shows for its discount requests. A pending request wins; otherwise the
// newest answer decides, answered at its completion, else its rejection, else its request time.
class DiscountRequestListBadgeResolver {
public:
    // `requests` are the requests of one offer. Cancelled ones never count.
    static std::optional<DiscountRequestListBadgeStatus> resolveBadge(const QList<DiscountRequest> &requests);
    // The completed and rejected requests of one offer, newest answer first.
    static QList<DiscountRequest> resolvedHistory(const QList<DiscountRequest> &requests);
    // Requests of any offers grouped by offer; offers without a badge are absent.
    static QHash<QString, DiscountRequestListBadgeStatus> resolveBadges(const QList<DiscountRequest> &requests);
};

} // namespace features::offers

#pragma once

#include "features/auth/domain/app_user.h"
#include "features/features_namespace.h"

#include <optional>

namespace features::reporting {

// Who may see reports, where a user's figures come from and which parts of a report a user sees.
// Every test answers false when nobody is signed in.
//
// "All requests" below is the root user or a manager; "an operations flag" is approving orders,
// entering production stages or entering assembly and delivery.
class ReportingAccessPolicy {
public:
    // All requests, or anyone with a right that produces figures: viewing all records, an
    // operations flag, preparing quotes or orders.
    static bool canAccessReporting(const std::optional<auth::AppUser> &user);
    // The firm-wide figures the back end keeps: all requests or viewing all records.
    static bool usesCompanyRollups(const std::optional<auth::AppUser> &user);
    // Production and delivery counted on the device from every order of the firm.
    static bool usesOpsClientAggregation(const std::optional<auth::AppUser> &user);
    // Offers and orders counted on the device from what the user sees (sales staff).
    static bool usesScopedAggregation(const std::optional<auth::AppUser> &user);
    // Revenue, cost and profit: all requests, or viewing all records together with the
    // financial records.
    static bool canViewProfitability(const std::optional<auth::AppUser> &user);
    // The offer and order cards: firm-wide readers, else sales staff without an operations flag.
    static bool canViewCommercialCards(const std::optional<auth::AppUser> &user);

private:
    static bool readsAllRequests(const auth::AppUser &user);
    static bool hasOperationsFlag(const auth::AppUser &user);
};

} // namespace features::reporting

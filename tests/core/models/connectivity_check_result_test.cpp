/*
 * Checks each connectivity result against a table row holding its three flags, its failure reason,
 * the keys of its message and whether it counts as a transient startup failure. One loop reads
 * every getter for every row, so a new result needs only a new row.
 */
#include "core/models/connectivity_check_result.h"

#include <gtest/gtest.h>

using namespace core;

namespace {

// An empty titleKey or messageKey stands for a result with nothing to show.
struct ResultRow {
    const char *name;
    ConnectivityCheckResult result;
    bool hasDeviceNetwork;
    bool hasInternet;
    bool isFirebaseReachable;
    std::optional<ConnectivityFailureReason> reason;
    const char *titleKey;
    const char *messageKey;
    bool transient;
};

TEST(ConnectivityCheckResultTest, TheFourResultsAndTheirMessages)
{
    using R = ConnectivityFailureReason;
    // The unreachable back end and the missing internet carry the same flags (true, false, false),
    // so only the reason tells them apart. The last row is built through the constructor and is
    // the one failure that is not transient.
    const ResultRow rows[] = {
        {"all-clear", ConnectivityCheckResult::allClear(), true, true, true, std::nullopt, "", "", false},
        {"no-device-network", ConnectivityCheckResult::noDeviceNetwork(), false, false, false,
         R::noDeviceNetwork, "connectivity_no_network_title", "connectivity_no_network_message", true},
        {"back-end-unreachable", ConnectivityCheckResult::firebaseUnreachable(), true, false, false,
         R::firebaseUnreachable, "connectivity_database_unreachable_title",
         "connectivity_database_unreachable_message", true},
        {"no-internet", ConnectivityCheckResult::noInternet(), true, false, false,
         R::noInternetReachability, "connectivity_no_internet_title",
         "connectivity_no_internet_message", true},
        {"exchange rates", ConnectivityCheckResult(true, false, true, R::exchangeRatesUnavailable),
         true, false, true, R::exchangeRatesUnavailable, "connectivity_exchange_rates_title",
         "connectivity_exchange_rates_message", false},
    };
    for (const ResultRow &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.result.hasDeviceNetwork(), row.hasDeviceNetwork);
        EXPECT_EQ(row.result.hasInternet(), row.hasInternet);
        EXPECT_EQ(row.result.isFirebaseReachable(), row.isFirebaseReachable);
        EXPECT_EQ(row.result.failureReason(), row.reason);
        EXPECT_EQ(row.result.titleKey(), QString::fromLatin1(row.titleKey));
        EXPECT_EQ(row.result.messageKey(), QString::fromLatin1(row.messageKey));
        // A null QString equals an empty one, so the comparison above cannot tell them apart. This
        // line requires null exactly when there is no reason.
        EXPECT_EQ(row.result.titleKey().isNull(), !row.reason.has_value());
        EXPECT_EQ(row.result.isTransientStartupFailure(), row.transient);
    }
    EXPECT_EQ(toString(R::firebaseUnreachable), QStringLiteral("ConnectivityFailureReason.firebaseUnreachable"));
}

} // namespace

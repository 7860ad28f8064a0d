#pragma once

#include "features/features_namespace.h"

#include <QString>

#include <chrono>

namespace features::exchange_rates {

// Fixed values of the exchange-rate refresh: feed paths, limits and preference keys.
namespace ExchangeRateConstants {

// Paths under each feed's host; the hosts themselves are deployment settings.
inline const QString kTcmbTodayPath = QStringLiteral("kurlar/today.xml");
inline const QString kFrankfurterLatestPath = QStringLiteral("latest");

inline constexpr std::chrono::seconds kRequestLimit{10};
// A rates answer is a few kilobytes. Anything far larger is not a rates answer, and reading it
// whole would only cost memory and time: the XML reader's time grows with the square of an
// element's attribute count (one element filling 1 MiB took minutes, 64 KiB under a second), so
// the file's cap stays a few times above the real file and no more.
inline constexpr qint64 kMaxTcmbBodyBytes = 64 * 1024;
inline constexpr qint64 kMaxFrankfurterBodyBytes = 64 * 1024;
// How long the rates file may take to read (on a worker thread) before it is given up.
inline constexpr std::chrono::seconds kTcmbReadBudget{2};

// Rates younger than this are fresh; the resume and sign-in refreshes skip them.
inline constexpr std::chrono::hours kStaleAfter{1};

inline const QString kLastFetchedAtKey = QStringLiteral("exchange_rates_last_fetched_at");
inline const QString kLastUsdSourceKey = QStringLiteral("exchange_rates_last_usd_source");
inline const QString kLastEurSourceKey = QStringLiteral("exchange_rates_last_eur_source");
// The older single source for both currencies: read as a fallback, removed on every write.
inline const QString kLegacyLastSourceKey = QStringLiteral("exchange_rates_last_source");

inline const QString kAllSourcesFailedMessage = QStringLiteral("All exchange rate sources failed");

} // namespace ExchangeRateConstants

} // namespace features::exchange_rates

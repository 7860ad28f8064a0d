/*
 * Follows exchange rates from raw feed answers to one merged snapshot, then tests the merge and
 * the parser on their own. The repository asks the bank for one XML file and the JSON service once
 * per currency; a feed counts only if both its currencies are usable, and the merge then takes the
 * higher rate for each. Problems in a feed are absorbed as long as the other one delivers, and an
 * exception follows when neither does. Rates keep their full precision at this stage.
 */
#include "core/utils/format_exception.h"
#include "features/exchange_rates/constants/exchange_rate_constants.h"
#include "features/exchange_rates/exchange_rates_errors.h"
#include "features/exchange_rates/repositories/exchange_rate_repository.h"
#include "features/exchange_rates/services/tcmb_exchange_rate_service.h"
#include "features/exchange_rates/utils/exchange_rate_parser.h"
#include "features/exchange_rates/utils/exchange_rate_snapshot_merge.h"
#include "tests/core/support/manual_clock.h"
#include "tests/core/support/task_result.h"
#include "tests/features/exchange_rates/loopback_http_server.h"
#include "tests/features/exchange_rates/rate_feed_bodies.h"

#include <gtest/gtest.h>

#include <optional>

using namespace features;
using namespace features::exchange_rates;

namespace {

using namespace ratefeeds;

// What one run of both feeds answered, and what the merge must make of it.
struct FeedCase {
    // The fields are filled by position in the table below: status and body for the bank, for USD
    // and for EUR, then the expected rates and their sources.
    const char *name;
    int tcmbStatus;
    QByteArray tcmbBody;
    int usdStatus;
    QByteArray usdBody;
    int eurStatus;
    QByteArray eurBody;
    // Expected result; no usdSource means "All exchange rate sources failed".
    double usd;
    double eur;
    // When this is set, eurSource must be set too, because the test reads both without a further
    // check.
    std::optional<ExchangeRateSource> usdSource;
    std::optional<ExchangeRateSource> eurSource;
};

// Lets GoogleTest show the case's name in a failure message, not the bytes of the struct.
void PrintTo(const FeedCase &c, std::ostream *os) { *os << c.name; }

constexpr auto tcmb = ExchangeRateSource::tcmb;
constexpr auto json = ExchangeRateSource::frankfurter;

// Many failing rows give the broken feed a tempting value: with the EUR request at 500, a USD of
// 99.0 would win if half a feed were accepted, yet 36.10 is expected. In the last row EUR answers
// with 39.2, but USD gets 503 and the bank 404, so no complete feed is left.
const FeedCase kFeedCases[] = {
    {"higher rate wins per currency", 200, tcmbXml("36.4523", "39.10"), 200, jsonRate("36.40"), 200,
     jsonRate("39.2"), 36.4523, 39.2, tcmb, json},
    {"a tie goes to the central bank", 200, tcmbXml("36.40", "39.20"), 200, jsonRate("36.4"), 200,
     jsonRate("39.2"), 36.40, 39.20, tcmb, tcmb},
    {"central bank 503 leaves the JSON rates", 503, "busy", 200, jsonRate("36.40"), 200, jsonRate("39.2"),
     36.40, 39.2, json, json},
    {"only the EUR request failing drops the JSON feed", 200, tcmbXml("36.10", "39.00"), 200,
     jsonRate("99.0"), 500, "oops", 36.10, 39.00, tcmb, tcmb},
    {"comma decimals with blanks", 200, tcmbXml("  36,4523 ", "\n39,1000\t"), 500, "", 500, "", 36.4523,
     39.10, tcmb, tcmb},
    {"empty ForexSelling fails the feed despite a later USD", 200, tcmbXmlEmptyFirstUsd(), 200,
     jsonRate("36.40"), 200, jsonRate("39.2"), 36.40, 39.2, json, json},
    {"code taken from CurrencyCode when Kod is missing", 200, tcmbXmlCurrencyCodeOnly("35.5", "38.5"), 500,
     "", 500, "", 35.5, 38.5, tcmb, tcmb},
    {"empty rates object fails the JSON feed", 200, tcmbXml("36.10", "39.00"), 200, "{\"rates\":{}}", 200,
     jsonRate("40"), 36.10, 39.00, tcmb, tcmb},
    {"a TRY of 0 fails the JSON feed", 200, tcmbXml("36.10", "39.00"), 200, jsonRate("0"), 200,
     jsonRate("40"), 36.10, 39.00, tcmb, tcmb},
    {"a JSON answer that is not an object fails the feed", 200, tcmbXml("36.10", "39.00"), 200, "[36.5]",
     200, jsonRate("40"), 36.10, 39.00, tcmb, tcmb},
    {"a negative central bank rate fails that feed", 200, tcmbXml("-36.10", "39.00"), 200,
     jsonRate("36.40"), 200, jsonRate("39.2"), 36.40, 39.2, json, json},
    {"a rates file with entity declarations is refused", 200, tcmbXmlWithEntities(), 200, jsonRate("36.40"),
     200, jsonRate("39.2"), 36.40, 39.2, json, json},
    {"an oversized rates file is refused", 200, oversizedTcmbXml(), 200, jsonRate("36.40"), 200,
     jsonRate("39.2"), 36.40, 39.2, json, json},
    {"a rates file just under the cap is read", 200, largeTcmbXml(ExchangeRateConstants::kMaxTcmbBodyBytes), 200,
     jsonRate("36.40"), 200, jsonRate("39.2"), 36.50, 39.50, tcmb, tcmb},
    {"malformed XML fails that feed", 200, "<Tarih_Date><Currency Kod=\"USD\">", 200, jsonRate("36.40"), 200,
     jsonRate("39.2"), 36.40, 39.2, json, json},
    {"both feeds failing", 404, "", 503, "", 200, jsonRate("39.2"), 0, 0, std::nullopt, std::nullopt},
};

// Servers and clock are members, so each case starts with no routes, no recorded requests and the
// clock at its start.
class ExchangeRateFeedsTest : public ::testing::TestWithParam<FeedCase> {
protected:
    void SetUp() override { AppClock::setInstanceForTesting(clock); }
    void TearDown() override { AppClock::setInstanceForTesting(nullptr); }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    LoopbackHttpServer bank;
    LoopbackHttpServer service;
};

TEST_P(ExchangeRateFeedsTest, MergesWhatTheFeedsDeliver)
{
    const FeedCase &c = GetParam();
    bank.answer(QStringLiteral("/kurlar/today.xml"), c.tcmbStatus, c.tcmbBody, "application/xml");
    service.answer(QStringLiteral("/latest?from=USD&to=TRY"), c.usdStatus, c.usdBody, "application/json");
    service.answer(QStringLiteral("/latest?from=EUR&to=TRY"), c.eurStatus, c.eurBody, "application/json");
    // Only the base addresses are replaced; the paths and queries are the repository's own and
    // must match the routes set above.
    ExchangeRateRepository repository(bank.baseUrl(), service.baseUrl());

    // A case without sources has no snapshot to compare, so it checks the exception's message and
    // returns early.
    if (!c.usdSource) {
        try {
            resultOf(repository.fetchLatestRates());
            FAIL() << "expected every source to fail";
        } catch (const ExchangeRateRequestException &e) {
            EXPECT_EQ(e.message(), QStringLiteral("All exchange rate sources failed"));
        }
        return;
    }
    const ExchangeRateSnapshot snapshot = resultOf(repository.fetchLatestRates());
    EXPECT_DOUBLE_EQ(snapshot.usdRate, c.usd);
    EXPECT_DOUBLE_EQ(snapshot.eurRate, c.eur);
    EXPECT_EQ(snapshot.usdSource, *c.usdSource);
    EXPECT_EQ(snapshot.eurSource, *c.eurSource);
    // The time spec is checked apart from the instant, because the same instant in local time
    // would pass the next check.
    EXPECT_EQ(snapshot.fetchedAt.timeSpec(), Qt::UTC);
    // Nothing advances the clock in this test, so the fetch time is exactly the start value,
    // converted from microseconds to milliseconds.
    EXPECT_EQ(snapshot.fetchedAt.toMSecsSinceEpoch(), ManualClock::kStartMicroseconds / 1000);
    // Each feed asks exactly once: the bank's file, then the two JSON requests.
    EXPECT_EQ(bank.requests(), QStringList{QStringLiteral("/kurlar/today.xml")});
    EXPECT_EQ(service.requestCount(QStringLiteral("/latest?from=USD&to=TRY")), 1);
    EXPECT_EQ(service.requestCount(QStringLiteral("/latest?from=EUR&to=TRY")), 1);
}

INSTANTIATE_TEST_SUITE_P(Feeds, ExchangeRateFeedsTest, ::testing::ValuesIn(kFeedCases));

// Uses the fixture outside the table and runs once, so it must not call GetParam().
TEST_F(ExchangeRateFeedsTest, AFeedThatDoesNotAnswerWithinTenSecondsFails)
{
    bank.hang(QStringLiteral("/kurlar/today.xml"));
    TcmbExchangeRateService feed(bank.baseUrl());

    auto fetch = feed.fetchForexSellingRates();
    // The request has to reach the server before time moves, so that the steps below measure a
    // fetch already waiting for its answer.
    ASSERT_TRUE(testsupport::waitUntil([&] { return bank.requests().size() == 1; }));
    // 9999 ms must not be enough, and the 1 ms added later completes the ten seconds. No real
    // waiting is involved, because the timeout follows the manual clock.
    clock->advance(std::chrono::milliseconds(9999));
    // Handles pending events so that a timeout firing too early would be seen by the next check.
    QCoreApplication::processEvents();
    EXPECT_FALSE(fetch.isReady());
    clock->advance(std::chrono::milliseconds(1));
    EXPECT_THROW(resultOf(fetch), ExchangeRateRequestException);
}

TEST(ExchangeRateMergeTest, TakesTheLaterFetchTimeAndTheCentralBanksOnlyWhenStrictlyLater)
{
    const QDateTime early = QDateTime::fromMSecsSinceEpoch(1'000, Qt::UTC);
    const QDateTime late = QDateTime::fromMSecsSinceEpoch(2'000, Qt::UTC);
    const ExchangeRateSnapshot bankSnapshot{36, 39, late, tcmb, tcmb};
    const ExchangeRateSnapshot jsonSnapshot{36, 39, early, json, json};

    EXPECT_EQ(mergeExchangeRateSnapshots(jsonSnapshot, bankSnapshot).fetchedAt, late);
    // Copies the JSON snapshot with the bank's time and a higher USD rate. USD then goes to JSON
    // with 37 against 36, while EUR ties at 39 and goes to the bank, so one merged snapshot can
    // carry two sources.
    ExchangeRateSnapshot sameTime = jsonSnapshot;
    sameTime.fetchedAt = late;
    sameTime.usdRate = 37;
    const ExchangeRateSnapshot merged = mergeExchangeRateSnapshots(sameTime, bankSnapshot);
    EXPECT_EQ(merged.fetchedAt, late);
    EXPECT_EQ(merged.usdSource, json);
    EXPECT_EQ(merged.eurSource, tcmb);
    // A single snapshot comes back unchanged.
    EXPECT_EQ(mergeExchangeRateSnapshots(std::nullopt, bankSnapshot), bankSnapshot);
    // The merge takes the JSON snapshot first and the bank's second, and either may be absent.
    EXPECT_EQ(mergeExchangeRateSnapshots(jsonSnapshot, std::nullopt), jsonSnapshot);
}

TEST(ExchangeRateParserTest, RefusesTextsThatAreNotPositiveNumbersWithTheTextAsRead)
{
    // Blanks around the number are ignored and the comma is read as the decimal point.
    EXPECT_DOUBLE_EQ(ExchangeRateParser::parseTcmbForexSelling(QStringLiteral(" 36,4523 ")), 36.4523);
    // "1.234,56" is refused because grouped thousands are not supported, and "inf" because a rate
    // must be finite, although it is a text that number parsers often accept.
    for (const QString &text : {QStringLiteral("abc"), QStringLiteral("0"), QStringLiteral("-1,5"),
                               QStringLiteral("1.234,56"), QStringLiteral("inf")}) {
        try {
            ExchangeRateParser::parseTcmbForexSelling(text);
            // Records the failure without leaving the loop, so the remaining texts are still
            // tried.
            ADD_FAILURE() << "accepted " << text.toStdString();
        } catch (const FormatException &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Invalid TCMB forex selling value: ") + text);
        }
    }
    try {
        // Undefined is what QJsonObject returns for a key that is not there; the message reports
        // it as null.
        ExchangeRateParser::parseFrankfurterRate(QJsonValue(QJsonValue::Undefined));
        ADD_FAILURE() << "accepted an absent rate";
    } catch (const FormatException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Invalid Frankfurter rate value: null"));
    }
    // The JSON service must send a number: the text "36.4" is refused even though it could be
    // converted.
    EXPECT_THROW(ExchangeRateParser::parseFrankfurterRate(QJsonValue(QStringLiteral("36.4"))), FormatException);
}

} // namespace

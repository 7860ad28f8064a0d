/*
 * Checks how a rate's fetch time and source become the text shown to the user. The time formatter
 * shifts an instant to a fixed three hours ahead of UTC and prints it, and the metadata formatter
 * sets that text in a translated line or names the source. The current language and the
 * application clock are shared by the whole process, so the fixture puts them back after each
 * test.
 */
#include "core/localization/label_translation.h"
#include "core/utils/app_clock.h"
#include "features/exchange_rates/utils/exchange_rate_metadata_formatter.h"
#include "features/exchange_rates/utils/exchange_rate_time_formatter.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <memory>

using namespace features;

using namespace features::exchange_rates;

namespace {

QDateTime utc(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone::utc());
}

// A clock that stands still at the given microseconds, so a reading can be compared exactly.
class FixedClock : public AppClock {
public:
    explicit FixedClock(qint64 micros) : micros_(micros) {}
    qint64 nowMicroseconds() const override { return micros_; }

private:
    qint64 micros_;
};

// Saves the language before the test body can change it. TearDown also runs after a failed
// assertion, so neither the language nor the test clock leaks into later tests.
class ExchangeRateCaptionsTest : public ::testing::Test {
protected:
    void SetUp() override { previous_ = LabelTranslation::currentLanguage(); }
    void TearDown() override
    {
        LabelTranslation::setCurrentLanguage(previous_);
        AppClock::setInstanceForTesting(nullptr);
    }
    QString previous_;
};

} // namespace

TEST_F(ExchangeRateCaptionsTest, LastUpdatedIsTurkishTimeWithoutDaylightSaving)
{
    // 21:30 plus three hours is 00:30 on the next day, which here also changes the month and the
    // year.
    EXPECT_EQ(ExchangeRateTimeFormatter::formatLastUpdated(utc(2025, 12, 31, 21, 30)),
              QStringLiteral("01.01.2026 00:30"));
    EXPECT_EQ(ExchangeRateTimeFormatter::formatLastUpdated(utc(2026, 3, 5, 6, 7)), QStringLiteral("05.03.2026 09:07"));
    // Midsummer: still three hours, the firm's zone keeps no summer time.
    EXPECT_EQ(ExchangeRateTimeFormatter::formatLastUpdated(utc(2026, 7, 1, 12, 0)), QStringLiteral("01.07.2026 15:00"));
    // The same instant given in another zone.
    const QDateTime berlin(QDate(2026, 1, 10), QTime(8, 15), QTimeZone(3600));
    // The zone is an offset of 3600 seconds, so 08:15 there is 07:15 UTC and prints as 10:15.
    EXPECT_EQ(ExchangeRateTimeFormatter::formatLastUpdated(berlin), QStringLiteral("10.01.2026 10:15"));
    // A time that is not known prints as a dash, which the caption line below relies on.
    EXPECT_EQ(ExchangeRateTimeFormatter::formatLastUpdated(std::nullopt), QStringLiteral("-"));
    // 10800 seconds are three hours; the converted value carries this offset itself, not just
    // shifted digits.
    EXPECT_EQ(ExchangeRateTimeFormatter::toTurkeyTime(utc(2026, 1, 1, 0, 0)).offsetFromUtc(), 10800);
}

TEST_F(ExchangeRateCaptionsTest, NowComesFromTheApplicationClock)
{
    const QDateTime moment = utc(2026, 2, 3, 4, 5);
    // The clock counts microseconds while QDateTime gives milliseconds, hence the factor of 1000.
    AppClock::setInstanceForTesting(std::make_shared<FixedClock>(moment.toMSecsSinceEpoch() * 1000));
    EXPECT_EQ(ExchangeRateTimeFormatter::utcNow(), moment);
    // Comparing two QDateTime values compares instants whatever their zones, so the zero offset
    // needs its own check.
    EXPECT_EQ(ExchangeRateTimeFormatter::utcNow().offsetFromUtc(), 0);
}

TEST_F(ExchangeRateCaptionsTest, CaptionsNameTheSourceAndTheTimeInTheCurrentLanguage)
{
    LabelTranslation::setCurrentLanguage(QStringLiteral("en"));
    EXPECT_EQ(ExchangeRateMetadataFormatter::formatLastUpdatedLine(std::nullopt), QStringLiteral("Last updated: -"));
    EXPECT_EQ(ExchangeRateMetadataFormatter::formatLastUpdatedLine(utc(2025, 12, 31, 21, 30)),
              QStringLiteral("Last updated: 01.01.2026 00:30"));
    LabelTranslation::setCurrentLanguage(QStringLiteral("tr"));
    // translate() is called without a language, so the expected text follows the current one, set
    // to Turkish just above.
    EXPECT_EQ(ExchangeRateMetadataFormatter::fieldSourceCaption(ExchangeRateSource::tcmb),
              LabelTranslation::translate(QStringLiteral("exchange_rates_source_tcmb")));
    EXPECT_EQ(ExchangeRateMetadataFormatter::fieldSourceCaption(ExchangeRateSource::frankfurter),
              LabelTranslation::translate(QStringLiteral("exchange_rates_source_fallback")));
    // Two empty strings would also pass the comparisons above, so this makes sure that a caption
    // is really there.
    EXPECT_FALSE(ExchangeRateMetadataFormatter::fieldSourceCaption(ExchangeRateSource::tcmb).isEmpty());
    // Cached rates and an unknown source have no caption, and the result is an empty string.
    EXPECT_TRUE(ExchangeRateMetadataFormatter::fieldSourceCaption(ExchangeRateSource::cache).isEmpty());
    EXPECT_TRUE(ExchangeRateMetadataFormatter::fieldSourceCaption(std::nullopt).isEmpty());
}

/*
 * Checks how an instant is mapped to a reporting week or month, how periods follow one another,
 * and how their labels read. Days are the firm's, at a fixed UTC+03:00, so each boundary in the
 * tables falls at 21:00 UTC. The resolving and stepping checks live in plain functions because
 * they run twice: once in the machine's own zone and again under zones with daylight saving, where
 * the results must not differ. The label test resolves its periods first and then switches the
 * language around each comparison.
 */
#include "core/localization/label_translation.h"
#include "features/reporting/utils/reporting_period_label.h"
#include "features/reporting/domain/reporting_period_resolver.h"
#include "tests/support/machine_zone.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <optional>

using namespace features::reporting;

namespace {

// Takes text of the form "2025-01-05 20:59:59": the first ten characters are the date, and the
// time starts at index 11, past the separator.
QDateTime utc(const char *text)
{
    // Built from its fields, never through the machine's zone, which some cases change.
    const QString value = QLatin1String(text);
    return QDateTime(QDate::fromString(value.left(10), Qt::ISODate), QTime::fromString(value.mid(11), Qt::ISODate), Qt::UTC);
}

// One row of expectations. The start belongs to the period and the end doesn't: 2025-01-05
// 20:59:59 is still in 2025-W01, while one second later is the first instant of 2025-W02. Both are
// written in UTC, so they read as 21:00 of the day before the firm's midnight.
struct PeriodCase {
    const char *instant;
    ReportingPeriodType type;
    const char *key;
    const char *start;
    const char *end;
    QList<QPair<QString, QString>> args;
};

// The label arguments of a week, compared as a list, so their order counts. Month and year are
// those of the first day, not of the key: 2025-W01 runs from 30 December to 5 January and carries
// december and 2024. The end day is the last day inside the week, not the exclusive end. The month
// is a translation key, turned into a name only when the label is built.
QList<QPair<QString, QString>> weekArgs(int startDay, int endDay, const char *month, int year, int week)
{
    return {{QStringLiteral("startDay"), QString::number(startDay)},
            {QStringLiteral("endDay"), QString::number(endDay)},
            {QStringLiteral("month"), QLatin1String("reporting_month_") + QLatin1String(month)},
            {QStringLiteral("year"), QString::number(year)},
            {QStringLiteral("week"), QString::number(week)}};
}

// As for weeks, the order counts and the month is a translation key.
QList<QPair<QString, QString>> monthArgs(const char *month, int year)
{
    return {{QStringLiteral("month"), QLatin1String("reporting_month_") + QLatin1String(month)},
            {QStringLiteral("year"), QString::number(year)}};
}

const QList<PeriodCase> &periodCases()
{
    // Built once and shared by all runs. The rows hold text that utc() parses anew at each check,
    // so no time computed under one machine zone is carried into the next.
    static const QList<PeriodCase> cases = {
        {"2025-01-05 20:59:59", ReportingPeriodType::week, "2025-W01", "2024-12-29 21:00:00", "2025-01-05 21:00:00", weekArgs(30, 5, "december", 2024, 1)},
        {"2025-01-05 21:00:00", ReportingPeriodType::week, "2025-W02", "2025-01-05 21:00:00", "2025-01-12 21:00:00", weekArgs(6, 12, "january", 2025, 2)},
        {"2021-01-01 12:00:00", ReportingPeriodType::week, "2020-W53", "2020-12-27 21:00:00", "2021-01-03 21:00:00", weekArgs(28, 3, "december", 2020, 53)},
        {"2026-01-01 12:00:00", ReportingPeriodType::week, "2026-W01", "2025-12-28 21:00:00", "2026-01-04 21:00:00", weekArgs(29, 4, "december", 2025, 1)},
        {"2026-12-31 12:00:00", ReportingPeriodType::week, "2026-W53", "2026-12-27 21:00:00", "2027-01-03 21:00:00", weekArgs(28, 3, "december", 2026, 53)},
        // A summer week, where a zone with daylight saving would stretch or shrink a day.
        {"2024-03-31 12:00:00", ReportingPeriodType::week, "2024-W13", "2024-03-24 21:00:00", "2024-03-31 21:00:00", weekArgs(25, 31, "march", 2024, 13)},
        {"2025-01-31 21:00:00", ReportingPeriodType::month, "2025-02", "2025-01-31 21:00:00", "2025-02-28 21:00:00", monthArgs("february", 2025)},
        {"2025-12-15 10:00:00", ReportingPeriodType::month, "2025-12", "2025-11-30 21:00:00", "2025-12-31 21:00:00", monthArgs("december", 2025)},
        {"2024-10-27 00:30:00", ReportingPeriodType::month, "2024-10", "2024-09-30 21:00:00", "2024-10-31 21:00:00", monthArgs("october", 2024)},
    };
    return cases;
}

// The expectations are not fatal, so one wrong row doesn't hide the others, and the trace names
// the instant that failed.
void expectResolvedAsInTheTable()
{
    for (const PeriodCase &c : periodCases()) {
        SCOPED_TRACE(c.instant);
        const ReportingPeriod period = ReportingPeriodResolver::resolve(utc(c.instant), c.type);
        EXPECT_EQ(period.type, c.type);
        EXPECT_EQ(period.key, QLatin1String(c.key));
        EXPECT_EQ(period.start, utc(c.start));
        EXPECT_EQ(period.end, utc(c.end));
        EXPECT_EQ(period.labelArgs, c.args);
        EXPECT_EQ(period.labelKey, c.type == ReportingPeriodType::week ? QStringLiteral("reporting_period_week_label")
                                                                       : QStringLiteral("reporting_period_month_label"));
        if (c.type == ReportingPeriodType::week) {
            // A week is exactly 604800 seconds. Were its bounds taken in a zone with daylight
            // saving, a week with a switch would be an hour off. Months differ in length and have
            // no such check.
            EXPECT_EQ(period.start.secsTo(period.end), 7 * 24 * 3600);
        }
        // The same point in time through the store's own instant type.
        EXPECT_EQ(ReportingPeriodResolver::resolve(cloud::Timestamp::fromDateTime(utc(c.instant)), c.type), period);
    }
}

// Walks the given number of steps and returns the keys passed, the starting one included, so 2
// steps give 3 keys. On the way it checks that each neighbour touches the current period exactly,
// with no gap and no overlap, in whichever direction it goes.
QStringList keysFrom(ReportingPeriod period, int steps, bool forward)
{
    QStringList keys{period.key};
    for (int i = 0; i < steps; ++i) {
        const ReportingPeriod neighbour = forward ? ReportingPeriodResolver::next(period) : ReportingPeriodResolver::previous(period);
        if (forward) {
            EXPECT_EQ(neighbour.start, period.end) << period.key.toStdString();
        } else {
            EXPECT_EQ(neighbour.end, period.start) << period.key.toStdString();
        }
        period = neighbour;
        keys << period.key;
    }
    return keys;
}

// Year ends are where week numbers can slip. 2025 has 52 weeks and 2026 has 53, so W52 is followed
// by W01 in one year and by W53 in the other, and stepping back has to agree.
void expectStepsOverYearEnds()
{
    const ReportingPeriod w52 = ReportingPeriodResolver::resolve(utc("2025-12-24 12:00:00"), ReportingPeriodType::week);
    EXPECT_EQ(keysFrom(w52, 2, true), (QStringList{"2025-W52", "2026-W01", "2026-W02"}));
    const ReportingPeriod w01 = ReportingPeriodResolver::resolve(utc("2026-01-02 12:00:00"), ReportingPeriodType::week);
    EXPECT_EQ(keysFrom(w01, 1, false), (QStringList{"2026-W01", "2025-W52"}));
    const ReportingPeriod late2026 = ReportingPeriodResolver::resolve(utc("2026-12-22 12:00:00"), ReportingPeriodType::week);
    EXPECT_EQ(keysFrom(late2026, 2, true), (QStringList{"2026-W52", "2026-W53", "2027-W01"}));
    // Starts one step later, at W53, so that the way back crosses the same weeks.
    EXPECT_EQ(keysFrom(ReportingPeriodResolver::next(late2026), 2, false), (QStringList{"2026-W53", "2026-W52", "2026-W51"}));

    const ReportingPeriod dec = ReportingPeriodResolver::resolve(utc("2025-12-15 10:00:00"), ReportingPeriodType::month);
    EXPECT_EQ(keysFrom(dec, 1, true), (QStringList{"2025-12", "2026-01"}));
    const ReportingPeriod jan = ReportingPeriodResolver::resolve(utc("2025-01-15 10:00:00"), ReportingPeriodType::month);
    EXPECT_EQ(keysFrom(jan, 1, false), (QStringList{"2025-01", "2024-12"}));

    // A whole year of weeks across both daylight-saving switches of a European zone.
    const QStringList weeks = keysFrom(ReportingPeriodResolver::resolve(utc("2024-01-03 12:00:00"), ReportingPeriodType::week), 52, true);
    EXPECT_EQ(weeks.first(), QStringLiteral("2024-W01"));
    // Index 0 is W01, so index 12 is W13, the week that ends on 31 March 2024, when European
    // clocks go forward. 52 steps give 53 keys, and as 2024 has 52 weeks the last one is 2025-W01.
    EXPECT_EQ(weeks.at(12), QStringLiteral("2024-W13"));
    EXPECT_EQ(weeks.last(), QStringLiteral("2025-W01"));
}

// Switches the shared language and puts back the one it found, so scopes can be nested. Copying is
// ruled out, because a copy would restore the old language a second time, at the end of its own
// life.
class LanguageScope {
public:
    // The old language is read in the initialiser list, which runs before the body overwrites it.
    explicit LanguageScope(const QString &language)
        : old_(core::LabelTranslation::currentLanguage())
    {
        core::LabelTranslation::setCurrentLanguage(language);
    }
    ~LanguageScope() { core::LabelTranslation::setCurrentLanguage(old_); }
    LanguageScope(const LanguageScope &) = delete;
    LanguageScope &operator=(const LanguageScope &) = delete;

private:
    QString old_;
};

TEST(ReportingPeriodTest, ResolvesWeeksAndMonthsOfTheFirmsDay)
{
    expectResolvedAsInTheTable();
}

TEST(ReportingPeriodTest, StepsAcrossYearEndsWithoutGaps)
{
    expectStepsOverYearEnds();
}

TEST(ReportingPeriodTest, MachineZoneWithDaylightSavingChangesNothing)
{
    // Zones on both sides of UTC, and one in the southern hemisphere, where summer time falls in
    // the opposite half of the year.
    for (const char *zone : {"Europe/Berlin", "America/New_York", "Australia/Sydney"}) {
        SCOPED_TRACE(zone);
        // Named so that it lives until the end of the iteration, across both checks; an unnamed
        // temporary would be gone at the end of its own line.
        const testsupport::MachineZone machineZone(zone);
        expectResolvedAsInTheTable();
        expectStepsOverYearEnds();
    }
}

TEST(ReportingPeriodTest, AnInstantInAnotherZoneIsReadAsItsPointInTime)
{
    // 01:30 on 1 March at UTC+03:00 is 22:30 UTC on 28 February, still 1 March in the firm's day.
    const QDateTime local(QDate(2025, 3, 1), QTime(1, 30), QTimeZone(10800));
    EXPECT_EQ(ReportingPeriodResolver::resolve(local, ReportingPeriodType::month).key, QStringLiteral("2025-03"));
    // 20:30 on 28 February at UTC-05:00 is 01:30 UTC on 1 March, and 04:30 in the firm's day. The
    // date written in the value says February, yet the month is March.
    const QDateTime westward(QDate(2025, 2, 28), QTime(20, 30), QTimeZone(-5 * 3600));
    EXPECT_EQ(ReportingPeriodResolver::resolve(westward, ReportingPeriodType::month).key, QStringLiteral("2025-03"));
}

TEST(ReportingPeriodTest, LabelsFillTheTranslatedPlaceholders)
{
    const ReportingPeriod week = ReportingPeriodResolver::resolve(utc("2025-01-15 12:00:00"), ReportingPeriodType::week);
    const ReportingPeriod yearEndWeek = ReportingPeriodResolver::resolve(utc("2021-01-01 12:00:00"), ReportingPeriodType::week);
    const ReportingPeriod month = ReportingPeriodResolver::resolve(utc("2025-02-10 12:00:00"), ReportingPeriodType::month);
    // Holds a reference to its period, so the three periods above have to outlive the table.
    struct LabelCase {
        const char *language;
        const ReportingPeriod &period;
        const char *primary;
        // Empty for months, as only weeks have a second line. The week number comes without
        // padding: key 2025-W03 reads "Week 3".
        std::optional<QString> secondary;
    };
    const LabelCase cases[] = {
        {"en", week, "January 13 - 19, 2025", QStringLiteral("Week 3")},
        {"tr", week, "13 - 19 Ocak 2025", QStringLiteral("3. Hafta")},
        {"de", yearEndWeek, "28. - 3. Dezember 2020", QStringLiteral("KW 53")},
        {"en", month, "February 2025", std::nullopt},
        {"de", month, "Februar 2025", std::nullopt},
    };
    for (const LabelCase &c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.period.key.toStdString());
        const LanguageScope language{QLatin1String(c.language)};
        // The German row for 2020-W53 shows the first day's month and year with both day numbers:
        // 28 December to 3 January reads "28. - 3. Dezember 2020".
        EXPECT_EQ(ReportingPeriodLabel::primary(c.period), QString::fromUtf8(c.primary));
        EXPECT_EQ(ReportingPeriodLabel::secondary(c.period), c.secondary);
    }
}

} // namespace

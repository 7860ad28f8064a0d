/*
 * Checks what decides which offers the list shows and whether it has to be redrawn. Period filters
 * and search are asked through static calls on offers built in memory, with the present moment
 * handed in, so the results do not hang on the day of the run. The chosen filter then travels
 * through its stored name and through the preferences service, once into a working folder and once
 * into a blocked one. At the end two ways of comparing a shown list with a delivered one must give
 * the same answer.
 */
#include "core/stores/local_preferences.h"
#include "features/offers/domain/offer.h"
#include "features/offers/models/offer_list_period_filter.h"
#include "features/offers/services/offers_list_preferences_service.h"
#include "features/offers/utils/offer_list_comparison.h"
#include "features/offers/utils/offer_list_filter.h"
#include "features/offers/domain/offer_search_filter.h"
#include "features/offers/domain/offer_search_normalize.h"
#include "tests/support/test_support.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTime>

#include <gtest/gtest.h>

using namespace features;
using namespace features::offers;

namespace {

// Hour and minute default to 0, so a call with only a date gives the first instant of that day,
// which is where a period begins.
QDateTime local(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::LocalTime);
}

// The same text serves as id and offer number. The period rows keep the default, since only the
// date matters to them, while the approved filter needs an id it can look for in a set.
Offer offerOn(const QDateTime &date, const QString &id = QStringLiteral("o-1"))
{
    Offer offer;
    offer.id = id;
    offer.offerNumber = id;
    offer.date = date;
    return offer;
}

} // namespace

TEST(OfferListFilterTest, PeriodsFollowTheLocalCalendarWithWeeksFromMonday)
{
    using F = OfferListPeriodFilter;
    // Sunday 17 March 2024, in the afternoon: its week began on Monday the 11th.
    const QDateTime sunday = local(2024, 3, 17, 15, 0);
    // New Year's Day 2025 is a Wednesday; its week began on Monday 30 December.
    const QDateTime newYear = local(2025, 1, 1, 0, 30);
    // `now` belongs to the row because some cases are seen from a Sunday in March and others from
    // New Year's Day.
    struct Row {
        const char *name;
        F filter;
        QDateTime now;
        QDateTime offerDate;
        bool expected;
    };
    // The rows sit on both sides of each boundary. For Sunday the 17th the week runs from the 11th
    // at 00:00 up to, but not including, the 18th at 00:00. Rows from a year before fail a filter
    // that compares only day or month. The UTC row matters east of Greenwich: local midnight on
    // the 17th at UTC+3 is 21:00 on the 16th in UTC, yet it counts as today.
    const Row rows[] = {
        {"all takes anything", F::all, sunday, local(1999, 1, 1), true},
        {"today at midnight", F::today, sunday, local(2024, 3, 17), true},
        {"later today, still in the future", F::today, sunday, local(2024, 3, 17, 23, 59), true},
        {"yesterday's last minute", F::today, sunday, local(2024, 3, 16, 23, 59), false},
        {"the same day a year before", F::today, sunday, local(2023, 3, 17, 12, 0), false},
        {"week: Monday 00:00", F::thisWeek, sunday, local(2024, 3, 11), true},
        {"week: the Sunday itself, late", F::thisWeek, sunday, local(2024, 3, 17, 23, 59), true},
        {"week: the Sunday before", F::thisWeek, sunday, local(2024, 3, 10, 23, 59), false},
        {"week: the following Monday 00:00", F::thisWeek, sunday, local(2024, 3, 18), false},
        {"week reaching back over New Year", F::thisWeek, newYear, local(2024, 12, 30, 9, 0), true},
        {"month: its first day", F::thisMonth, sunday, local(2024, 3, 1), true},
        {"month: the last day before", F::thisMonth, sunday, local(2024, 2, 29, 23, 59), false},
        {"month: the same month a year before", F::thisMonth, sunday, local(2023, 3, 17), false},
        {"year: 31 December is last year on 1 January", F::thisYear, newYear, local(2024, 12, 31, 23, 59), false},
        {"year: 1 January 00:00", F::thisYear, newYear, local(2025, 1, 1), true},
        {"today: 31 December is not 1 January", F::today, newYear, local(2024, 12, 31, 23, 59), false},
        {"a date held in UTC is judged by its local day", F::today, sunday, local(2024, 3, 17, 0, 0).toUTC(), true},
    };
    // The set of offers with an order stays empty here, so the period filters must answer without
    // it.
    for (const Row &row : rows) {
        EXPECT_EQ(OfferListFilter::matches(row.filter, offerOn(row.offerDate), {}, row.now), row.expected) << row.name;
    }
}

TEST(OfferListFilterTest, ApprovedShowsOnlyOffersWithAnActiveOrder)
{
    const QDateTime now = local(2024, 3, 17, 15, 0);
    const Offer offer = offerOn(now, QStringLiteral("with-order"));
    // Nothing is approved until the orders list has delivered its set.
    EXPECT_FALSE(OfferListFilter::matches(OfferListPeriodFilter::approved, offer, {}, now));
    // A set that holds some other offer is not enough: the filter looks for this offer's id, not
    // for a set with anything in it.
    EXPECT_FALSE(OfferListFilter::matches(OfferListPeriodFilter::approved, offer, {QStringLiteral("other")}, now));
    EXPECT_TRUE(OfferListFilter::matches(OfferListPeriodFilter::approved, offer, {QStringLiteral("with-order")}, now));
}

TEST(OfferSearchTest, FoldingMakesEveryFormOfIEqual)
{
    const struct {
        QString text;
        QString expected;
    } rows[] = {
        {QStringLiteral("  İSTANBUL "), QStringLiteral("istanbul")},
        {QStringLiteral("ISTANBUL"), QStringLiteral("istanbul")},
        {QStringLiteral("ıstanbul"), QStringLiteral("istanbul")},
        {QStringLiteral("IŞIK Ltd."), QStringLiteral("işik ltd.")},
        {QStringLiteral("ÇAĞLAR ÖZ"), QStringLiteral("çağlar öz")},
        {QString(), QString()},
    };
    for (const auto &row : rows)
        EXPECT_EQ(OfferSearchNormalize::normalize(row.text), row.expected) << row.text.toStdString();
}

TEST(OfferSearchTest, FindsTextsByFoldedWordsAndPhonesByTheirDigits)
{
    // The phone is stored with a country code, brackets and spaces, so a query typed in another
    // layout can match only through its digits.
    Offer offer = offerOn(local(2024, 3, 17));
    offer.offerNumber = QStringLiteral("18CC251F400");
    offer.customerTitle = QStringLiteral("Deniz Su Yapı A.Ş.");
    offer.city = QStringLiteral("İstanbul");
    offer.contactName = QStringLiteral("Ali Veli");
    offer.contactPhone = QStringLiteral("+90 (532) 555 12 34");
    offer.material = QStringLiteral("Galvaniz");
    // The copy differs in the city alone, so the same capital query is tried against both a dotted
    // capital İ and a plain small i.
    Offer lowerCity = offer;
    lowerCity.city = QStringLiteral("istanbul");

    EXPECT_TRUE(OfferSearchFilter::matches(offer, std::nullopt, QStringLiteral("ISTANBUL")));
    EXPECT_TRUE(OfferSearchFilter::matches(lowerCity, std::nullopt, QStringLiteral("ISTANBUL")));
    // The query shrinks to 0532555 and the phone to 905325551234, which contains it from the
    // second digit on. The leading 0 of the local form is found as the last digit of the country
    // code.
    EXPECT_TRUE(OfferSearchFilter::matches(offer, std::nullopt, QStringLiteral("0532 555")));
    EXPECT_TRUE(OfferSearchFilter::matches(offer, std::nullopt, QStringLiteral("18cc251")));
    EXPECT_TRUE(OfferSearchFilter::matches(offer, std::nullopt, QStringLiteral("yapı a.ş")));
    // A query of spaces alone is empty after trimming and therefore matches, so it leaves the list
    // unfiltered.
    EXPECT_TRUE(OfferSearchFilter::matches(offer, std::nullopt, QStringLiteral("   ")));
    EXPECT_FALSE(OfferSearchFilter::matches(offer, std::nullopt, QStringLiteral("Ankara")));
    // Digits of the query must appear together in one text, in order.
    EXPECT_FALSE(OfferSearchFilter::matches(offer, std::nullopt, QStringLiteral("0532 999")));

    // Who prepared the offer is searched only when the caller hands the name in.
    EXPECT_FALSE(OfferSearchFilter::matches(offer, std::nullopt, QStringLiteral("Ayşe")));
    EXPECT_TRUE(OfferSearchFilter::matches(offer, QStringLiteral("Ayşe Kaya"), QStringLiteral("AYŞE")));
}

TEST(OfferListPeriodFilterStorageTest, OnlyAnExactStoredNameSelectsAFilter)
{
    using F = OfferListPeriodFilter;
    // `std::nullopt` stands for no stored value and `QString()` for a stored but empty one; both
    // give no filter. Names are compared without trimming or changing case, so " today" and
    // "ThisWeek" are refused.
    const struct {
        std::optional<QString> stored;
        std::optional<F> expected;
    } rows[] = {
        {std::nullopt, std::nullopt},
        {QString(), std::nullopt},
        {QStringLiteral("all"), F::all},
        {QStringLiteral("today"), F::today},
        {QStringLiteral("thisWeek"), F::thisWeek},
        {QStringLiteral("thisMonth"), F::thisMonth},
        {QStringLiteral("thisYear"), F::thisYear},
        {QStringLiteral("approved"), F::approved},
        {QStringLiteral("ThisWeek"), std::nullopt},
        {QStringLiteral("THISYEAR"), std::nullopt},
        {QStringLiteral(" today"), std::nullopt},
        {QStringLiteral("weekly"), std::nullopt},
    };
    for (const auto &row : rows)
        EXPECT_EQ(OfferListPeriodFilterStorage::fromStorageValue(row.stored), row.expected)
            << row.stored.value_or(QStringLiteral("<none>")).toStdString();
    // Going through `all()` means that a filter added there must also have a storage name that
    // reads back as itself.
    for (F filter : OfferListPeriodFilterStorage::all())
        EXPECT_EQ(OfferListPeriodFilterStorage::fromStorageValue(OfferListPeriodFilterStorage::storageValue(filter)), filter);
    EXPECT_STREQ(OfferListPeriodFilterStorage::labelKey(F::thisWeek), "offers_filter_this_week");
}

namespace {

// Lives at namespace scope because a Qt message handler is a plain function pointer and cannot
// carry state of its own.
QStringList captured;

void capture(QtMsgType, const QMessageLogContext &, const QString &message)
{
    captured << message;
}

} // namespace

TEST(OffersListPreferencesTest, TheFilterIsStoredByNameAndAFailingStoreIsOnlyLogged)
{
    QTemporaryDir dir;
    core::LocalPreferences::resetInstanceForTesting(dir.filePath(QStringLiteral("prefs")));
    auto &service = OffersListPreferencesService::instance();
    // `waitFor` runs the event loop until the coroutine has finished, so the next line already
    // sees the stored value.
    QCoro::waitFor(service.savePeriodFilter(OfferListPeriodFilter::thisMonth));
    EXPECT_EQ(core::LocalPreferences::instance().getString(QStringLiteral("offers_list_period_filter")),
              QStringLiteral("thisMonth"));
    EXPECT_EQ(QCoro::waitFor(service.loadPeriodFilter()), OfferListPeriodFilter::thisMonth);

    // A store whose folder is a plain file cannot be written.
    const QString blocked = dir.filePath(QStringLiteral("blocked"));
    QFile file(blocked);
    // Opening for writing creates the file. Without it the path would be free and the store could
    // make a folder there.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    core::LocalPreferences::resetInstanceForTesting(blocked);
    captured.clear();
    // The handler replaces the one for the whole process, so it is in place just for the failing
    // save and the previous one returns before any check can leave the test.
    const QtMessageHandler previous = qInstallMessageHandler(capture);
    QCoro::waitFor(service.savePeriodFilter(OfferListPeriodFilter::today));
    qInstallMessageHandler(previous);
    // Has to be an assertion that stops the test, since the next two lines index the list.
    ASSERT_EQ(captured.size(), 2) << captured.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(captured[0].startsWith(QStringLiteral("Offers list filter save error: ")));
    EXPECT_TRUE(captured[1].startsWith(QStringLiteral("Thrown as ")));

    // Runs before `dir` goes out of scope and removes the folder that the blocked path lies in.
    core::LocalPreferences::resetInstanceForTesting();
}

// A delivery's comparison by its change list answers as the comparison of every offer's stored
// form, for the lists a change list can describe: the named offer changed or not, moved, gone or
// new, and an unnamed one never compared.
TEST(OfferListComparison, TheChangeListAnswersAsEveryOffersStoredForm)
{
    // Date and number follow fixed rules, so two offers made with the same arguments are equal and
    // only id and customer can tell them apart.
    const auto make = [](const char *id, const char *customer) {
        Offer offer;
        offer.id = QString::fromLatin1(id);
        offer.offerNumber = offer.id;
        offer.customerTitle = QString::fromLatin1(customer);
        offer.date = QDateTime(QDate(2024, 3, 17), QTime(10, 0));
        return offer;
    };
    const QList<Offer> shown{make("c", "C"), make("b", "B"), make("a", "A")};
    struct Case {
        const char *what;
        QList<Offer> delivered;
        QSet<QString> changed;
        bool same;
    };
    Offer renamed = make("b", "B, renamed");
    // The round trip through JSON gives a separate object with the same content, as a fresh
    // delivery would, so equality cannot come from sharing data with the shown offer.
    Offer decodedAgain = Offer::fromJson(shown[1].toJson());
    // Moving b keeps the same three offers and changes only their order, which still counts as a
    // difference. The id x is in neither list and must not make equal lists differ.
    for (const Case &c : {Case{"the named offer read again unchanged", {shown[0], decodedAgain, shown[2]}, {QStringLiteral("b")}, true},
                          Case{"the named offer renamed", {shown[0], renamed, shown[2]}, {QStringLiteral("b")}, false},
                          Case{"the named offer moved", {shown[1], shown[0], shown[2]}, {QStringLiteral("b")}, false},
                          Case{"the named offer gone", {shown[0], shown[2]}, {QStringLiteral("b")}, false},
                          Case{"a named offer new", {shown[0], shown[1], make("d", "D"), shown[2]}, {QStringLiteral("d")}, false},
                          Case{"a change of nothing listed", shown, {QStringLiteral("x")}, true}}) {
        EXPECT_EQ(sameOfferLists(shown, c.delivered), c.same) << c.what;
        EXPECT_EQ(sameOfferListsApartFrom(shown, c.delivered, c.changed), c.same) << c.what;
    }
}

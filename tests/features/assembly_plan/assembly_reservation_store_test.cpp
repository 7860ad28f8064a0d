/*
 * Exercises the stores that keep reservations, one on the device and one on the back end with a
 * copy on the device, along with the day arithmetic that gives a period its keys. Records are
 * saved through a repository or planted directly in the preferences or the back end, then read by
 * range or by a watch's first delivery. The device entries share one key prefix: the bare key
 * belongs to the local-only store, and each firm's copy has the firm's id in its key. The last
 * test follows those entries through sign-out and a change of firm.
 */
#include "core/stores/local_preferences.h"
#include "features/orders/domain/order_date_text.h"
#include "features/assembly_plan/services/assembly_plan_service.h"
#include "tests/features/assembly_plan/assembly_plan_fixture.h"

#include <QJsonDocument>

namespace assemblyplantest {
namespace {

using features::assembly_plan::AssemblyPlanService;
using features::orders::AssemblyPlanDateCodec;

// The bare key holds the local-only store's map. Firm copies and backups of unreadable text append
// to it, so a search by this prefix finds them all.
const QString kKey = QStringLiteral("assembly_reservations_v1");

// For a company "c1" this gives "assembly_reservations_v1/c1/modular_tank".
QString firmKey(const QString &company)
{
    return kKey + QStringLiteral("/%1/modular_tank").arg(company);
}

class AssemblyReservationStoreTest : public OrdersBackendFixture {
protected:
    void SetUp() override
    {
        OrdersBackendFixture::SetUp();
        // Returning from the base set-up does not end this one, so a skip or fatal failure there
        // has to be checked before the repositories are installed.
        if (IsSkipped() || HasFatalFailure())
            return;
        AssemblyReservationRepositories::install();
    }

    // Gives access to members the general interface lacks, such as local(). The reference cast
    // throws std::bad_cast if another implementation is installed.
    FirestoreAssemblyReservationRepository &remote()
    {
        return dynamic_cast<FirestoreAssemblyReservationRepository &>(AppRepositoryRegistry::assemblyReservationRepository());
    }
    // A missing key, an empty text and text that does not decode all give an empty object, so a
    // failed contains() alone does not say which of them it was.
    QJsonObject storedMap(const QString &key)
    {
        return QJsonDocument::fromJson(LocalPreferences::instance().getString(key).value_or(QString()).toUtf8()).object();
    }
    // Writes straight to firm A's document without going through the repository, which allows
    // shapes that toFirestore would not produce.
    void seedDocument(const QString &id, const cloud::MapValue &data) { succeed(store->doc(reservationPath(firmA, id)).set(data)); }
};

TEST(AssemblyPlanServiceTest, APeriodGivesEveryDayFromItsStartToTheDayBeforeItsEnd)
{
    struct Case {
        const char *start;
        const char *exclusiveEnd;
        int count;
        const char *first;
        const char *last;
    };
    // The end day is excluded: 1 February to 1 March 2024 gives 29 keys, the last being
    // 2024-02-29. Equal start and end give no key, and the range is then two empty texts.
    const Case cases[] = {
        {"2024-02-01", "2024-03-01", 29, "2024-02-01", "2024-02-29"},
        {"2023-02-01", "2023-03-01", 28, "2023-02-01", "2023-02-28"},
        {"2024-12-01", "2025-01-01", 31, "2024-12-01", "2024-12-31"},
        // An ISO week across a year's end.
        {"2024-12-30", "2025-01-06", 7, "2024-12-30", "2025-01-05"},
        {"2024-05-06", "2024-05-06", 0, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.start);
        const cloud::Timestamp start = AssemblyPlanDateCodec::storageUtcFromDateKey(QString::fromLatin1(c.start));
        const cloud::Timestamp end = AssemblyPlanDateCodec::storageUtcFromDateKey(QString::fromLatin1(c.exclusiveEnd));
        const QStringList keys = AssemblyPlanService::weekDateKeys(start, end);
        EXPECT_EQ(keys.size(), c.count);
        // The range names the first and last day inside the period, both included, which is the
        // form the repositories' range reads take.
        const QPair<QString, QString> range = AssemblyPlanService::weekRange(start, end);
        EXPECT_EQ(range.first, QString::fromLatin1(c.first));
        EXPECT_EQ(range.second, QString::fromLatin1(c.last));
    }
}

TEST_F(AssemblyReservationStoreTest, TheLocalStoreReadsBothBoundsInDayOrderAndSkipsWhatItCannotRead)
{
    LocalAssemblyReservationRepository local;
    // Saved out of order so that the sorting shows. The ids come from the day's last two digits,
    // and r05 and r13 lie one day outside the range read next.
    for (const char *day : {"2024-05-12", "2024-05-06", "2024-05-05", "2024-05-13", "2024-05-09"})
        succeed(local.saveReservation(aReservation(QStringLiteral("r") + QString::fromLatin1(day).right(2), QString::fromLatin1(day), ownerA)));
    EXPECT_EQ(reservationIds(local.getReservationsInRange(QStringLiteral("2024-05-06"), QStringLiteral("2024-05-12"))),
              (QStringList{"r06", "r09", "r12"}));

    // Hand-damaged entries next to good ones: a key unlike the id inside, a retired type, a value
    // that is no map, a record without its dates.
    QJsonObject stored = storedMap(kKey);
    QJsonObject moved = stored.value(QStringLiteral("r09")).toObject();
    // The map's key outranks the id inside the record: this entry must still be read as "r09",
    // never as "elsewhere".
    moved.insert(QStringLiteral("id"), QStringLiteral("elsewhere"));
    stored.insert(QStringLiteral("r09"), moved);
    QJsonObject crew = aReservation(QStringLiteral("crew"), QStringLiteral("2024-05-07"), ownerA).toJson();
    // AssemblyReservation::fromJson alone would read this type as a placeholder. The store has to
    // look at the raw text and leave the entry out.
    crew.insert(QStringLiteral("type"), QStringLiteral("crew"));
    stored.insert(QStringLiteral("crew"), crew);
    stored.insert(QStringLiteral("broken"), QStringLiteral("not a map"));
    QJsonObject dateless = aReservation(QStringLiteral("dateless"), QStringLiteral("2024-05-08"), ownerA).toJson();
    dateless.remove(QStringLiteral("createdAt"));
    stored.insert(QStringLiteral("dateless"), dateless);
    LocalPreferences::instance().setString(kKey, QString::fromUtf8(QJsonDocument(stored).toJson()));

    const QList<AssemblyReservation> read = local.getReservationsInRange(QStringLiteral("2024-05-01"), QStringLiteral("2024-05-31"));
    // Three of the four damaged entries drop out one by one without spoiling the rest, while r09
    // stays under its key.
    EXPECT_EQ(reservationIds(read), (QStringList{"r05", "r06", "r09", "r12", "r13"}));
    // Start and end on the same day make a range of one day, since both bounds are included.
    const WatchOutcome watched = firstDelivery(local, QStringLiteral("2024-05-09"), QStringLiteral("2024-05-09"));
    ASSERT_TRUE(watched.reservations.has_value());
    EXPECT_EQ(reservationIds(*watched.reservations), QStringList{"r09"});

    // A write keeps the entries it cannot read; deleting an id not stored is no error.
    succeed(local.deleteReservation(QStringLiteral("r05")));
    succeed(local.deleteReservation(QStringLiteral("never-stored")));
    stored = storedMap(kKey);
    EXPECT_FALSE(stored.contains(QStringLiteral("r05")));
    EXPECT_TRUE(stored.contains(QStringLiteral("broken")));
    EXPECT_TRUE(stored.contains(QStringLiteral("crew")));

    // An empty entry is an empty store; text that does not decode is one too, and is backed up
    // before the next save replaces it.
    LocalPreferences::instance().setString(kKey, QString());
    EXPECT_TRUE(local.loadAll().isEmpty());
    LocalPreferences::instance().setString(kKey, QStringLiteral("{\"r1\": {broken"));
    EXPECT_TRUE(local.loadAll().isEmpty());
    // Saving over undecodable text would destroy it, so the raw text must first move to the
    // ".unreadable" key. The new map then starts empty and holds only "fresh".
    succeed(local.saveReservation(aReservation(QStringLiteral("fresh"), QStringLiteral("2024-05-06"), ownerA)));
    EXPECT_EQ(LocalPreferences::instance().getString(kKey + QStringLiteral(".unreadable")), QStringLiteral("{\"r1\": {broken"));
    EXPECT_EQ(local.loadAll().keys(), QStringList{"fresh"});
}

TEST_F(AssemblyReservationStoreTest, TheBackEndStoreKeepsTimestampsAndMirrorsWhatItSeesForTheFirmInUse)
{
    signInAs(QStringLiteral("approver@a.test"), firmA);
    AssemblyReservation block = aReservation(QStringLiteral("b1"), QStringLiteral("2024-05-06"), approver, AssemblyReservationType::dayBlock);
    // One microsecond past a full second, so a store that rounds to milliseconds would fail the
    // comparisons of createdAt and of the whole record below.
    block.createdAt = cloud::Timestamp::fromMicrosecondsSinceEpoch(1714980000000001);
    succeed(remote().saveReservation(block));
    const cloud::MapValue document = stored(reservationPath(firmA, QStringLiteral("b1")));
    EXPECT_TRUE(document.at(QStringLiteral("createdAt")).isTimestamp());
    EXPECT_EQ(document.at(QStringLiteral("createdAt")).toTimestamp(), block.createdAt);
    EXPECT_TRUE(document.at(QStringLiteral("sortAt")).isTimestamp());
    EXPECT_EQ(document.at(QStringLiteral("type")).toString(), QStringLiteral("dayBlock"));
    // A save also writes the device copy, under the firm's key. The bare key stays absent because
    // it belongs to the local-only store.
    EXPECT_TRUE(storedMap(firmKey(firmA)).contains(QStringLiteral("b1")));
    EXPECT_FALSE(LocalPreferences::instance().containsKey(kKey));

    // Seeded past the rules, as an older version or another device left them: text dates, a null
    // sort key, no sort key, a retired type.
    cloud::MapValue textDates = FirestoreAssemblyReservationRepository::toFirestore(
        aReservation(QStringLiteral("t1"), QStringLiteral("2024-05-09"), ownerA));
    textDates[QStringLiteral("createdAt")] = QStringLiteral("2024-05-06T08:00:00.000");
    textDates[QStringLiteral("sortAt")] = cloud::Value();
    seedDocument(QStringLiteral("t1"), textDates);
    cloud::MapValue unsorted = FirestoreAssemblyReservationRepository::toFirestore(
        aReservation(QStringLiteral("u1"), QStringLiteral("2024-05-12"), ownerA));
    unsorted.erase(QStringLiteral("sortAt"));
    // The id inside differs from the document's own id; the reservation must come out as "u1".
    unsorted[QStringLiteral("id")] = QStringLiteral("another-id");
    seedDocument(QStringLiteral("u1"), unsorted);
    // Copied from the record on 12 May, so its day is within the range and only the retired type
    // can keep it out.
    cloud::MapValue retired = unsorted;
    retired[QStringLiteral("type")] = QStringLiteral("capacity");
    seedDocument(QStringLiteral("old"), retired);
    seedDocument(QStringLiteral("outside"), FirestoreAssemblyReservationRepository::toFirestore(
                                                aReservation(QStringLiteral("outside"), QStringLiteral("2024-05-13"), ownerA)));

    const WatchOutcome watched = firstDelivery(remote(), QStringLiteral("2024-05-06"), QStringLiteral("2024-05-12"));
    ASSERT_TRUE(watched.reservations.has_value()) << watched.failure.toStdString();
    EXPECT_EQ(reservationIds(*watched.reservations), (QStringList{"b1", "t1", "u1"}));
    const AssemblyReservation &textDated = watched.reservations->at(1);
    // A date stored as text is accepted as well as a timestamp, and must give the same moment as
    // the orders' own date parser.
    EXPECT_EQ(textDated.createdAt, features::orders::OrderDateText::tryParse(QStringLiteral("2024-05-06T08:00:00.000")));
    // A null sort key here and a missing one in the next record both read as unset.
    EXPECT_FALSE(textDated.sortAt.has_value());
    EXPECT_FALSE(watched.reservations->at(2).sortAt.has_value());
    EXPECT_EQ(watched.reservations->at(0), block);
    // The device copy may be written after the watch has delivered, hence the wait. The keys come
    // out sorted, and neither the retired document nor the one outside the range may be among
    // them.
    EXPECT_TRUE(testsupport::waitUntil([&] { return storedMap(firmKey(firmA)).keys() == (QStringList{"b1", "t1", "u1"}); }));

    succeed(remote().deleteReservation(QStringLiteral("b1")));
    EXPECT_FALSE(valueOf(store->doc(reservationPath(firmA, QStringLiteral("b1"))).get()).exists());
    EXPECT_FALSE(storedMap(firmKey(firmA)).contains(QStringLiteral("b1")));

    // One document whose date is neither a timestamp nor a text fails the whole range.
    cloud::MapValue numeric = unsorted;
    numeric[QStringLiteral("createdAt")] = qint64(5);
    seedDocument(QStringLiteral("n1"), numeric);
    const WatchOutcome failed = firstDelivery(remote(), QStringLiteral("2024-05-06"), QStringLiteral("2024-05-12"));
    EXPECT_FALSE(failed.reservations.has_value());
    EXPECT_EQ(failed.failure, QStringLiteral("Unsupported assembly reservation date: 5"));
}

TEST_F(AssemblyReservationStoreTest, ASessionEndLeavesNoReservationOfTheFirmOnTheDevice)
{
    signInAs(QStringLiteral("owner@a.test"), firmA);
    succeed(remote().saveReservation(aReservation(QStringLiteral("p1"), QStringLiteral("2024-05-06"), ownerA)));
    // Plants a backup of unreadable text for the firm, because such a backup can hold reservations
    // too and must go with the copy.
    LocalPreferences::instance().setString(kKey + QStringLiteral(".unreadable/%1/modular_tank").arg(firmA), QStringLiteral("x"));
    // The local-only mode's own store is no firm's copy.
    succeed(LocalAssemblyReservationRepository().saveReservation(aReservation(QStringLiteral("own"), QStringLiteral("2024-05-06"), ownerA)));
    ASSERT_TRUE(storedMap(firmKey(firmA)).contains(QStringLiteral("p1")));

    // Only the cache-clearing hook is replaced, so that ending a session runs the reservations'
    // own clean-up.
    AuthSessionHooks hooks = recordingHooks();
    hooks.clearTenantCaches = [] { AssemblyReservationRepositories::clearFirmCaches(); };
    controller().setHooks(hooks);
    // Closes the session opened by signInAs first. The one that ends below is then opened and
    // closed by the controller that holds the hook.
    QCoro::waitFor(auth()->signOut());
    succeed(controller().signIn(QStringLiteral("owner@a.test"), QString::fromLatin1(kPassword)));
    succeed(controller().signOut());
    // Looks at every key and not just the two known ones, so an entry of the firm under any other
    // suffix would be found as well.
    for (const QString &key : LocalPreferences::instance().keys())
        EXPECT_FALSE(key.startsWith(kKey) && key.contains(firmA)) << key.toStdString();
    EXPECT_TRUE(storedMap(kKey).contains(QStringLiteral("own")));

    // Firm B never reads firm A's copy, even on the same device.
    signInAs(QStringLiteral("owner@a.test"), firmA);
    succeed(remote().saveReservation(aReservation(QStringLiteral("a-only"), QStringLiteral("2024-05-06"), ownerA)));
    QCoro::waitFor(auth()->signOut());
    signInAs(QStringLiteral("owner@b.test"), firmB);
    // The device copy is chosen by the firm in use, so firm B starts with an empty one whatever
    // firm A has left behind.
    EXPECT_TRUE(remote().local().loadAll().isEmpty());
}

} // namespace
} // namespace assemblyplantest
